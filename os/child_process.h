// A process this one started (posix_spawn or fork) or was handed (a template's copy), known by
// its process descriptor (pidfd) wherever the kernel gives one: signals then never reach a
// process that took over the id, and its end can be waited for with poll. A host may reap its
// own children, and the id may then belong to another of them; the descriptor still tells.
#ifndef ORVENT_OS_CHILD_PROCESS_H
#define ORVENT_OS_CHILD_PROCESS_H

#include <stdint.h>
#include <sys/types.h>

#include "os/clock.h"
#include <utility>

#include "os/unique_fd.h"

namespace os {

struct SpawnOptions {
  const char* path = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;  // null: this process's environment
  // The child's 0, 1 and 2: a descriptor of ours, or -1 for /dev/null.
  int standardStreams[3] = {-1, -1, -1};
  // One more descriptor of ours, handed over as `channelNumber` (above 2), or -1.
  int channel = -1;
  int channelNumber = -1;
  // Every other descriptor closed in the child, close-on-exec or not.
  bool closeOthers = false;
  // The child starts with no signal blocked and every handler at its default, whatever the
  // spawning thread holds back.
  bool cleanSignals = false;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Lets go of the process without waiting for it.
  ~ChildProcess() = default;

  // Starts a program; 0, or the errno of the failure.
  static int Spawn(const SpawnOptions& options, ChildProcess* child);
  // A child of this process that fork() made.
  static ChildProcess Forked(pid_t pid);
  // A process another one made and will collect: its end is only seen, never collected here.
  static ChildProcess Adopted(pid_t pid);

  bool Valid() const { return fPid > 0; }
  pid_t Id() const { return fPid; }
  bool IsOurs() const { return fOurs; }
  // Readable once the process has ended; -1 where the kernel gives no pidfd.
  int EndDescriptor() const { return fPidfd.Get(); }
  // Sends it a signal; nothing once it was collected.
  void Signal(int signal) const;
  // Whether it has ended, without waiting; a child of ours is collected then.
  bool Ended();
  // Waits until it has ended or `deadline_ms` (kNoDeadline: as long as it takes); true once it
  // has.
  bool WaitUntil(int64_t deadline_ms);
  // How a child of ours ended, once Ended or WaitUntil said it did.
  int WaitStatus() const { return fWaitStatus; }
  // Forgets the process, which is then left to whoever else collects it.
  void Forget();
  // The process is another's child from now on (this one is a fork of its parent): its end
  // is only seen, never collected here.
  void Disown() { fOurs = false; }

 private:
  bool Collect(bool wait);

  pid_t fPid = -1;
  UniqueFd fPidfd;
  bool fOurs = false;
  bool fCollected = false;
  int fWaitStatus = 0;
};

}  // namespace os

#endif
