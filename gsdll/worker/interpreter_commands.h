// One interpreter instance carrying out the adapter's commands: begin, the document in pieces
// or a spooled PDF, end, exit. Its output and input go through the channel.
#ifndef ORVENT_GSDLL_WORKER_INTERPRETER_COMMANDS_H
#define ORVENT_GSDLL_WORKER_INTERPRETER_COMMANDS_H

namespace gsdll_worker {

// Hands the interpreter's standard streams to the channel; before its start.
void connect_stdio(void* instance);

// Serves commands until the adapter asks the instance to exit, then ends the process.
[[noreturn]] void serve_instance(void* instance);

}  // namespace gsdll_worker

#endif
