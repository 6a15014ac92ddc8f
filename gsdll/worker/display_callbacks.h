// The worker's answers to Ghostscript's display device: the page memory is shared with the
// adapter, and opening, closing, resizing and finished pages are told to it.
#ifndef ORVENT_GSDLL_WORKER_DISPLAY_CALLBACKS_H
#define ORVENT_GSDLL_WORKER_DISPLAY_CALLBACKS_H

// The header uses size_t without including what declares it.
#include <stddef.h>
#include <stdint.h>

#include <ghostscript/gdevdsp.h>

namespace gsdll_worker {

display_callback* display_callbacks();
// What the device hands each callback: the worker's page memory.
void* display_handle();

// In a copy of a template: the page memory, shared with the template and its other copies
// since the fork, is replaced by memory of the copy's own at the same addresses, holding what
// it held. False when that memory cannot be had; the copy must not draw then.
bool take_own_page_memory();

// Tells the adapter of the open device and its page, as the start of an instance does.
void announce_device();

// The pages the device finishes from now on are numbered from `first`, and the adapter wants
// them up to `last`; its answer to a page may move the last.
void number_pages(int32_t first, int32_t last);
// The number of the last page the device finished, 0 when none yet.
int32_t last_page_finished();
int32_t last_page_wanted();

}  // namespace gsdll_worker

#endif
