// The worker's answers to Ghostscript's display device: the page memory is shared with the
// adapter, and opening, closing, resizing and finished pages are told to it.
#ifndef ORVENT_GSDLL_WORKER_DISPLAY_CALLBACKS_H
#define ORVENT_GSDLL_WORKER_DISPLAY_CALLBACKS_H

// The header uses size_t without including what declares it.
#include <stddef.h>

#include <ghostscript/gdevdsp.h>

namespace gsdll_worker {

display_callback* display_callbacks();

}  // namespace gsdll_worker

#endif
