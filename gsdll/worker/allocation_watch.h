// Whether the memory limit refused the interpreter an allocation: the worker's allocator
// notes each refusal, so that a VMerror the limit caused is told apart from one a document
// raises itself (`/VMerror signalerror`), which is the document's own error.
#ifndef ORVENT_GSDLL_WORKER_ALLOCATION_WATCH_H
#define ORVENT_GSDLL_WORKER_ALLOCATION_WATCH_H

namespace gsdll_worker {

// Whether an allocation was refused since this was last asked.
bool take_refused_allocation();

}  // namespace gsdll_worker

#endif
