// Workers of this library's own that were ended at their last page: a process takes some
// milliseconds to go (its memory is given back), and the host need not wait for that while it
// writes its picture. Each is collected on a thread of its own, and its private directory
// removed the moment the process is gone (not before: only then can nothing be written there).
#ifndef ORVENT_GSDLL_ENDING_WORKERS_H
#define ORVENT_GSDLL_ENDING_WORKERS_H

#include "gsdll/private_dir.h"
#include "gsdll/worker_process.h"

namespace gsdll {

// Ends `worker`, a child of this process, and collects it and removes `dir` in the
// background; both are taken over (left empty). Where no thread can be started, it is done
// here and now.
void end_worker_in_background(WorkerProcess* worker, PrivateDir* dir);

// Waits until every worker handed over is collected and its directory removed. Run when the
// library is unloaded or the host ends, so that nothing is left behind.
void await_ending_workers();

}  // namespace gsdll

#endif
