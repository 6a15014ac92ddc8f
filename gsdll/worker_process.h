// Starting and ending the interpreter's processes: workers that this library starts (a
// template, or a worker for one conversion), and the copies a template forks for it. The
// interpreter runs in a process of its own so that a document that never ends can be
// stopped: Debian's Ghostscript never calls its poll function, and a loop such as `{} loop`
// calls nothing else either, so only ending its process stops it.
#ifndef ORVENT_GSDLL_WORKER_PROCESS_H
#define ORVENT_GSDLL_WORKER_PROCESS_H

#include <sys/types.h>

#include "gsdll/private_dir.h"

namespace gsdll {

struct WorkerProcess {
  pid_t pid = -1;
  int pidfd = -1;   // signals go through it, so they never reach a process that reused the id
  int socket = -1;  // the adapter's end of the channel
  bool child = false;  // started here, so collected here; a copy is its template's child
};

// Starts the worker in `mode` with the interpreter's arguments (argv[0] "gs" first,
// null-terminated) in a new private directory for its files, with none of the interpreter's
// own environment variables, no standard streams and no descriptor of the host but its
// channel. The signals that end a host are held back on this thread from the making of the
// directory to the worker's start, since a host ended in between would leave the directory
// with no worker to remove it. False, with no directory left, when either cannot be had.
bool start_worker_in_new_dir(const char* mode, char* const interpreterArguments[],
                             PrivateDir* dir, WorkerProcess* worker);

// Takes over a copy that a template forked: its id and its channel.
void adopt_copy(pid_t pid, int socket, WorkerProcess* copy);

// Whether it has ended, without waiting.
bool worker_ended(const WorkerProcess* worker);

// Waits until it has ended or `deadline_ms` (monotonic) has passed; true once it ended.
bool wait_for_worker(const WorkerProcess* worker, int64_t deadline_ms);

// Sends it `signal`, without waiting or forgetting it. A worker of its own ends on SIGTERM
// and removes its directory first; SIGKILL ends any worker at once.
void signal_worker(const WorkerProcess* worker, int signal);

// Ends it at once; waits for it where it is this process's child (a copy is its template's).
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
