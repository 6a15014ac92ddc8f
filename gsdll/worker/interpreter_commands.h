// One interpreter instance carrying out the adapter's commands: begin, the document in pieces
// or a spooled PDF, end, exit. Its output and input go through the channel.
#ifndef ORVENT_GSDLL_WORKER_INTERPRETER_COMMANDS_H
#define ORVENT_GSDLL_WORKER_INTERPRETER_COMMANDS_H

#include "gsdll/protocol.h"

namespace gsdll_worker {

// Hands the interpreter's standard streams to the channel; before its start.
void connect_stdio(void* instance);

// The worker's own fault behind a command's result, if one caused it.
gsdll::Fault fault_of(int code);

// Serves commands until the adapter asks the instance to exit, then ends the process.
[[noreturn]] void serve_instance();

}  // namespace gsdll_worker

#endif
