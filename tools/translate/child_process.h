// A worker of the batch: a fork of the batch process, with its standard output and error caught
// in one pipe, so what a conversion said can be shown together with its file.
#ifndef ORVENT_TOOLS_TRANSLATE_CHILD_PROCESS_H
#define ORVENT_TOOLS_TRANSLATE_CHILD_PROCESS_H

#include <SupportDefs.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "os/child_process.h"

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // waits for a child still running, after killing it
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;

  // Forks this process, with no exec: whatever it has loaded and warmed, the child has too.
  // The child runs `body` with standard input on /dev/null and standard output and error on
  // the pipe, and ends by exit() with what `body` answered, so that its libraries end as a
  // program's do; it never returns from here. Its signal mask, handlers and other descriptors
  // are the parent's: `body` sets them up as it needs them.
  status_t Fork(const std::function<int()>& body);

  // Descriptors to wait on: the output pipe (-1 once closed) and one that becomes readable
  // when the child ends (its pidfd; -1 where the system offers none: then call Exited() now
  // and then).
  int OutputDescriptor() const { return fOutput; }
  int EndDescriptor() const { return fProcess.EndDescriptor(); }

  // Takes what the pipe holds now, without waiting; closes it at its end.
  void ReadOutput();
  // True once the child has ended; its wait status is then in WaitStatus().
  bool Exited();
  int WaitStatus() const { return fProcess.WaitStatus(); }
  const std::string& Output() const { return fCaptured; }
  // What was caught so far, which is then forgotten.
  std::string TakeOutput();
  // Asks the child to end (SIGTERM), or makes it (SIGKILL); nothing once it was collected.
  void Signal(int signal);
  // The child's process id, also after it ended.
  pid_t Id() const { return fId; }
  // In another child forked from the same parent, which has copies of these descriptors: lets
  // go of them without signalling or waiting for the process, which is not its own.
  void LetGoInSibling();

 private:
  os::ChildProcess fProcess;
  pid_t fId = -1;
  int fOutput = -1;
  std::string fCaptured;
};

#endif
