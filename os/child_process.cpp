#include "os/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace os {

namespace {

constexpr char kNullDevice[] = "/dev/null";
// Without a pidfd (as under valgrind) an end is looked for this often.
constexpr int kLookEveryMs = 5;
// What a child that cannot be collected counts as: it exited with 127, as one not started.
constexpr int kLostStatus = 127 << 8;

// Through the system calls: glibc 2.36's <sys/pidfd.h> cannot be used from C++.
int open_pidfd(pid_t pid) {
  int fd = (int)syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

void add_standard_stream(posix_spawn_file_actions_t* actions, int number, int ours) {
  if (ours >= 0)
    posix_spawn_file_actions_adddup2(actions, ours, number);
  else
    posix_spawn_file_actions_addopen(actions, number, kNullDevice,
                                     number == 0 ? O_RDONLY : O_WRONLY, 0);
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : fPid(other.fPid),
      fPidfd(std::move(other.fPidfd)),
      fOurs(other.fOurs),
      fCollected(other.fCollected),
      fWaitStatus(other.fWaitStatus) {
  other.fPid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    fPid = other.fPid;
    fPidfd = std::move(other.fPidfd);
    fOurs = other.fOurs;
    fCollected = other.fCollected;
    fWaitStatus = other.fWaitStatus;
    other.fPid = -1;
  }
  return *this;
}

int ChildProcess::Spawn(const SpawnOptions& options, ChildProcess* child) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // Moved above the number it is to take first, so that the move into place always happens
  // and always clears close-on-exec.
  UniqueFd channel;
  if (options.channel >= 0) {
    channel.Reset(fcntl(options.channel, F_DUPFD_CLOEXEC, options.channelNumber + 1));
    if (!channel.Valid()) return errno;
  }
  for (int number = 0; number < 3; number++)
    add_standard_stream(&actions, number, options.standardStreams[number]);
  if (channel.Valid())
    posix_spawn_file_actions_adddup2(&actions, channel.Get(), options.channelNumber);
  if (options.closeOthers)
    posix_spawn_file_actions_addclosefrom_np(
        &actions, (channel.Valid() ? options.channelNumber : 2) + 1);
  if (options.cleanSignals) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  pid_t pid = -1;
  int error = posix_spawn(&pid, options.path, &actions, &attributes, options.argv,
                          options.envp != nullptr ? options.envp : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return error;
  *child = Forked(pid);
  return 0;
}

ChildProcess ChildProcess::Forked(pid_t pid) {
  ChildProcess child;
  child.fPid = pid;
  child.fPidfd.Reset(open_pidfd(pid));
  child.fOurs = true;
  return child;
}

ChildProcess ChildProcess::Adopted(pid_t pid) {
  ChildProcess process = Forked(pid);
  process.fOurs = false;
  return process;
}

void ChildProcess::Signal(int signal) const {
  if (fPid <= 0 || fCollected) return;
  if (fPidfd.Valid())
    syscall(SYS_pidfd_send_signal, fPidfd.Get(), signal, nullptr, 0);
  else
    kill(fPid, signal);
}

// Collects the end of a child of ours, waiting for it or not; true once it has ended. A
// process that is not ours has ended once its descriptor says so; without one, it counts as
// ended, since nothing here could tell.
bool ChildProcess::Collect(bool wait) {
  if (fPid <= 0 || fCollected) return true;
  if (!fOurs) {
    if (!fPidfd.Valid()) return fCollected = true;
    struct pollfd ending = {fPidfd.Get(), POLLIN, 0};
    for (;;) {
      int ready = poll(&ending, 1, wait ? -1 : 0);
      if (ready > 0 || (ready < 0 && errno != EINTR)) return fCollected = true;
      if (ready == 0) return false;
    }
  }
  for (;;) {
    siginfo_t info{};
    int options = WEXITED | (wait ? 0 : WNOHANG);
    int result = fPidfd.Valid() ? waitid(P_PIDFD, (id_t)fPidfd.Get(), &info, options)
                                : waitid(P_PID, (id_t)fPid, &info, options);
    if (result == 0 && !wait && info.si_pid == 0) return false;
    if (result != 0 && errno == EINTR) continue;
    if (result != 0) {
      // Somebody else collected it: it has ended all the same.
      fWaitStatus = kLostStatus;
    } else if (info.si_code == CLD_EXITED) {
      fWaitStatus = (info.si_status & 0xff) << 8;
    } else {
      fWaitStatus = info.si_status & 0x7f;
    }
    return fCollected = true;
  }
}

bool ChildProcess::Ended() { return Collect(false); }

bool ChildProcess::WaitUntil(int64_t deadline_ms) {
  if (deadline_ms == kNoDeadline) return Collect(true);
  for (;;) {
    if (Collect(false)) return true;
    int64_t left = deadline_ms - monotonic_ms();
    if (left <= 0) return false;
    if (fPidfd.Valid()) {
      struct pollfd ending = {fPidfd.Get(), POLLIN, 0};
      poll(&ending, 1, left > 60000 ? 60000 : (int)left);
    } else {
      struct timespec pause = {0, kLookEveryMs * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
}

void ChildProcess::Forget() {
  fPid = -1;
  fPidfd.Reset();
  fOurs = fCollected = false;
  fWaitStatus = 0;
}

}  // namespace os
