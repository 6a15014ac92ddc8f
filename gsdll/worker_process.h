// The interpreter's processes, as the adapter knows them: workers this library starts (a
// template, or a --single worker that serves one conversion), and the copies a template forks
// for it. The interpreter runs in a process of its own so that a document that never ends can
// be stopped: Debian's Ghostscript never calls its poll function, and a loop such as
// `{} loop` calls nothing else either, so only ending its process stops it.
#ifndef ORVENT_GSDLL_WORKER_PROCESS_H
#define ORVENT_GSDLL_WORKER_PROCESS_H

#include <limits.h>
#include <sys/types.h>

#include "gsdll/private_dir.h"
#include "gsdll/protocol.h"
#include "os/child_process.h"
#include "os/unique_fd.h"

namespace gsdll {

// How a worker goes. Whatever the reason, Worker::End is the one way any worker ends.
enum class EndHow {
  kKill,      // at once, by SIGKILL: past a limit, lost, dropped, or no longer wanted
  kLetGo,     // it answered its exit, or its channel's end is its end: it goes by itself
  kLastPage,  // its last wanted page is in, and nothing of it is needed: it is told to go
};

class Worker {
 public:
  Worker() = default;
  Worker(Worker&& other) noexcept;
  Worker& operator=(Worker&& other) noexcept;
  ~Worker() { End(EndHow::kKill); }

  // Starts the worker program in `mode` with the interpreter's arguments (argv[0] "gs" first,
  // null-terminated) in a new private directory for its files, with none of the
  // interpreter's own environment variables, no standard streams and no descriptor of the
  // host but its channel. The signals that end a host are held back on this thread from the
  // making of the directory to the worker's start, since a host ended in between would leave
  // the directory with no worker to remove it. False, with no directory left, when either
  // cannot be had.
  static bool Start(const char* mode, char* const interpreterArguments[], Worker* worker);
  // A copy that a template forked: its id, its channel, and its temporary directory.
  static Worker Copy(pid_t pid, os::UniqueFd channel, const char* workDir);

  bool Running() const { return fProcess.Valid(); }
  pid_t Id() const { return fProcess.Id(); }
  // What of its sandbox it told; nothing until it has.
  const SandboxReport& Sandbox() const { return fSandbox; }
  void SetSandbox(const SandboxReport& report) { fSandbox = report; }
  // Whether its temporary directory is a tmpfs of its own, whose size is the cap: the kernel
  // holds it to the cap then, and the worker tells a command that failed at it.
  bool OwnTemporarySpace() const;
  bool IsCopy() const { return Running() && !fProcess.IsOurs(); }
  int Channel() const { return fChannel.Get(); }
  // The interpreter's temporary directory (its TMPDIR).
  const char* WorkDir() const { return fWorkDir; }
  // A started worker's private directory, which holds the temporary one.
  const char* Directory() const { return fDir.path; }
  // Whether it has ended, without waiting.
  bool Ended();
  // Waits until it has ended or the monotonic deadline passed; true once it has.
  bool WaitUntil(int64_t deadline_ms);

  // Ends it as `how` says; it is forgotten here at once, and whatever is left to collect (a
  // process of ours, its directory) is collected in the background.
  void End(EndHow how);
  // Lets go of it without ending it: it is another process's (this one is a fork of the host
  // that had it).
  void Forget();
  // In a fork of the host: the worker is served through `channel` from now on, a channel of
  // this process's own, and is its parent's to end and collect.
  void ShareAsChild(os::UniqueFd channel);

 private:
  os::ChildProcess fProcess;
  os::UniqueFd fChannel;  // the adapter's end
  PrivateDir fDir;        // a started worker's; a copy's is its template's
  char fWorkDir[PATH_MAX + 8] = "";
  int fGraceMs = 0;  // what it gets to go by itself
  SandboxReport fSandbox{};
};

}  // namespace gsdll

#endif
