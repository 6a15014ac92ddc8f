// What of the worker's sandbox the kernel gives here: a worker started only to set it up as
// a --single worker does before a document, and to tell it. Asked once a process; the answer
// is kept.
#ifndef ORVENT_GSDLL_SANDBOX_PROBE_H
#define ORVENT_GSDLL_SANDBOX_PROBE_H

#include <stdint.h>

namespace gsdll {

// False when no worker could tell (it could not be started, or said nothing).
bool probe_sandbox(uint32_t* applied, uint32_t* refused);

}  // namespace gsdll

#endif
