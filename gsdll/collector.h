// The processes of this library's own that are ending: each is given its moment to go (a
// process takes some milliseconds to give its memory back), ended by SIGKILL past it, and
// collected, and its private directory removed the moment it is gone (not before: only then
// can nothing be written there). One thread does this for every session, so that no
// conversion waits for the end of the one before it.
#ifndef ORVENT_GSDLL_COLLECTOR_H
#define ORVENT_GSDLL_COLLECTOR_H

#include <stdint.h>

#include "gsdll/private_dir.h"
#include "os/child_process.h"

namespace gsdll {

// Takes the process (a child of this one) and its directory over, to be collected once it has
// ended or by `deadline_ms` (monotonic), when it is ended. Where no thread can be started, it
// is done here and now.
void collect_in_background(os::ChildProcess process, const PrivateDir& dir, int64_t deadline_ms);

// Around a fork of the host (pthread_atfork): the collector's lock is held across it, so
// that the child, which has not its thread, finds it free and starts one of its own.
void collector_before_fork();
void collector_after_fork();

// Waits until everything handed over is collected. Run when the library is unloaded or the
// host ends, so that nothing is left behind.
void await_collection();

}  // namespace gsdll

#endif
