#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

constexpr size_t kReadSize = 4096;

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

status_t ChildProcess::Start(const std::vector<std::string>& argv, int channel, int channelNumber) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return status_from_errno(errno);
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  os::SpawnOptions options;
  options.path = arguments[0];
  options.argv = arguments.data();
  options.standardStreams[1] = options.standardStreams[2] = ends[1];
  options.channel = channel;
  options.channelNumber = channelNumber;
  int error = os::ChildProcess::Spawn(options, &fProcess);
  close(ends[1]);
  if (error != 0) {
    close(ends[0]);
    return status_from_errno(error);
  }
  fId = fProcess.Id();
  fOutput = ends[0];
  fcntl(fOutput, F_SETFL, fcntl(fOutput, F_GETFL) | O_NONBLOCK);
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

void ChildProcess::Signal(int signal) { fProcess.Signal(signal); }

bool ChildProcess::Exited() { return fProcess.Ended(); }
