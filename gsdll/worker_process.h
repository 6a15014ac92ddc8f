// Starting and ending the interpreter worker, the program that stands beside this library.
// The interpreter runs in a process of its own so that a document that never ends can be
// stopped: Debian's Ghostscript never calls its poll function, and a loop such as `{} loop`
// calls nothing else either, so only ending its process stops it.
#ifndef ORVENT_GSDLL_WORKER_PROCESS_H
#define ORVENT_GSDLL_WORKER_PROCESS_H

#include <sys/types.h>

namespace gsdll {

struct WorkerProcess {
  pid_t pid = -1;
  int pidfd = -1;   // signals go through it, so they never reach a process that reused the id
  int socket = -1;  // the adapter's end of the channel
};

// Starts the worker with the interpreter's arguments (argv[0] "gs" first, null-terminated),
// its temporary directory set to `privateDir`, no standard streams and no descriptor of the
// host but its channel. False when it cannot be started.
bool start_worker(char* const interpreterArguments[], const char* privateDir,
                  WorkerProcess* worker);

// Ends the worker at once and waits for it.
void kill_worker(WorkerProcess* worker);

// Waits a moment for a worker that was told to end, then ends it.
void reap_worker(WorkerProcess* worker);

// Lets a worker that answered its last command end by itself: its channel closes now, and its
// process moves to `ending`, to be reaped later with reap_worker (any worker still there is
// reaped first). A process takes a while to end; meanwhile the host goes on.
void let_worker_end(WorkerProcess* worker, WorkerProcess* ending);

// Lets go of an ending worker without waiting: reaped if it has ended, otherwise left to the
// system, which reaps it when the host ends.
void leave_worker(WorkerProcess* ending);

}  // namespace gsdll

#endif
