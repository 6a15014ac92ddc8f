#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr size_t kReadSize = 4096;
constexpr char kNullDevice[] = "/dev/null";
// A child that could not set up its streams exits as one that could not be started.
constexpr int kCouldNotStart = 127;

}  // namespace

ChildProcess::~ChildProcess() {
  if (fProcess.Valid() && !fProcess.Ended()) {
    fProcess.Signal(SIGKILL);
    fProcess.WaitUntil(os::kNoDeadline);
  }
  if (fOutput >= 0) close(fOutput);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : fProcess(std::move(other.fProcess)),
      fId(other.fId),
      fOutput(other.fOutput),
      fCaptured(std::move(other.fCaptured)) {
  other.fOutput = -1;
}

namespace {

// Closes a descriptor that is none of the standard three, which are replaced instead.
void close_unless_standard(int descriptor) {
  if (descriptor > STDERR_FILENO) close(descriptor);
}

// The child's side of Fork: its streams in place, then `body`, then the end of the program.
// The pipe's end is moved above the standard three first, in case a parent without them got
// the pipe there.
[[noreturn]] void run_forked(const std::function<int()>& body, int pipeRead, int pipeWrite) {
  int output = fcntl(pipeWrite, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close_unless_standard(pipeWrite);
  close_unless_standard(pipeRead);
  int nothing = open(kNullDevice, O_RDONLY | O_CLOEXEC);
  if (output < 0 || nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 ||
      dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0)
    _exit(kCouldNotStart);
  close_unless_standard(nothing);
  close(output);
  // Buffered in full, as a program started on a pipe has it, although the parent's may have
  // been a terminal's, buffered by lines; nothing is in the buffer, which Fork flushed.
  setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  int status = body();
  fflush(stdout);
  fflush(stderr);
  exit(status);
}

}  // namespace

status_t ChildProcess::Fork(const std::function<int()>& body) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return status_from_errno(errno);
  // Nothing buffered here may be written a second time by the child.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) run_forked(body, ends[0], ends[1]);
  int error = errno;
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return status_from_errno(error);
  }
  fProcess = os::ChildProcess::Forked(pid);
  fId = pid;
  fOutput = ends[0];
  fcntl(fOutput, F_SETFL, fcntl(fOutput, F_GETFL) | O_NONBLOCK);
  return B_OK;
}

void ChildProcess::LetGoInSibling() {
  fProcess.Forget();
  if (fOutput >= 0) close(fOutput);
  fOutput = -1;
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

void ChildProcess::Signal(int signal) { fProcess.Signal(signal); }

bool ChildProcess::Exited() { return fProcess.Ended(); }
