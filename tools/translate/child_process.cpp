#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kNoInput[] = "/dev/null";
constexpr size_t kReadSize = 4096;
// What a child that cannot be waited for counts as: it exited with 127, as one not started.
constexpr int kLostStatus = 127 << 8;

// A descriptor that polls readable when the process ends, or -1 on a kernel without them.
int open_end_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  int fd = (int)syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
#else
  return -1;
#endif
}

status_t spawn(const std::vector<std::string>& argv, int output, int channel, int channelNumber,
               pid_t* pid) {
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, kNoInput, O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
  if (channel >= 0) posix_spawn_file_actions_adddup2(&actions, channel, channelNumber);
  int error = posix_spawn(pid, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? B_OK : status_from_errno(error);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (fPid > 0 && !Exited()) {
    kill(fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
  }
  CloseDescriptors();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : fPid(other.fPid),
      fId(other.fId),
      fOutput(other.fOutput),
      fEnd(other.fEnd),
      fWaitStatus(other.fWaitStatus),
      fCaptured(std::move(other.fCaptured)) {
  other.fPid = -1;
  other.fOutput = other.fEnd = -1;
}

status_t ChildProcess::Start(const std::vector<std::string>& argv, int channel, int channelNumber) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return status_from_errno(errno);
  // Above the number it is to take, so that the move into place always happens and always
  // clears close-on-exec.
  int moved = -1;
  if (channel >= 0) {
    moved = fcntl(channel, F_DUPFD_CLOEXEC, channelNumber + 1);
    if (moved < 0) {
      close(ends[0]);
      close(ends[1]);
      return status_from_errno(errno);
    }
  }
  status_t status = spawn(argv, ends[1], moved, channelNumber, &fPid);
  if (moved >= 0) close(moved);
  close(ends[1]);
  if (status != B_OK) {
    close(ends[0]);
    fPid = -1;
    return status;
  }
  fId = fPid;
  fOutput = ends[0];
  fcntl(fOutput, F_SETFL, fcntl(fOutput, F_GETFL) | O_NONBLOCK);
  fEnd = open_end_descriptor(fPid);
  return B_OK;
}

void ChildProcess::ReadOutput() {
  char buffer[kReadSize];
  while (fOutput >= 0) {
    ssize_t got = read(fOutput, buffer, sizeof(buffer));
    if (got > 0) {
      fCaptured.append(buffer, (size_t)got);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // A helper the child started may keep the pipe open after the child itself has ended.
    if (got < 0 && errno == EAGAIN) return;
    close(fOutput);
    fOutput = -1;
  }
}

std::string ChildProcess::TakeOutput() {
  std::string taken;
  taken.swap(fCaptured);
  return taken;
}

void ChildProcess::Signal(int signal) {
  if (fPid > 0) kill(fPid, signal);
}

bool ChildProcess::Exited() {
  if (fPid <= 0) return true;
  pid_t done = waitpid(fPid, &fWaitStatus, WNOHANG);
  if (done == 0 || (done < 0 && errno == EINTR)) return false;
  if (done < 0) fWaitStatus = kLostStatus;
  fPid = -1;
  return true;
}

void ChildProcess::CloseDescriptors() {
  if (fOutput >= 0) close(fOutput);
  if (fEnd >= 0) close(fEnd);
  fOutput = fEnd = -1;
}
