// One program run by the batch: started without a shell, its standard output and error caught
// in one pipe, so what a conversion said can be shown together with its file, and one more
// descriptor of the batch's handed to it at a number agreed on.
#ifndef ORVENT_TOOLS_TRANSLATE_CHILD_PROCESS_H
#define ORVENT_TOOLS_TRANSLATE_CHILD_PROCESS_H

#include <SupportDefs.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "os/child_process.h"

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // waits for a child still running, after killing it
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;

  // Standard input is /dev/null; the environment is this program's. `channel`, unless -1,
  // becomes the child's descriptor `channelNumber` (above 2).
  status_t Start(const std::vector<std::string>& argv, int channel = -1, int channelNumber = -1);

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

 private:
  os::ChildProcess fProcess;
  pid_t fId = -1;
  int fOutput = -1;
  std::string fCaptured;
};

#endif
