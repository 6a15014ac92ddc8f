// The memory the adapter feeds documents through: made once for the process, shared with
// each interpreter that reads a document, so that the document's bytes cross to it without a
// copy through the channel.
#ifndef ORVENT_GSDLL_FEED_MEMORY_H
#define ORVENT_GSDLL_FEED_MEMORY_H

#include <stdint.h>

namespace gsdll {

// The descriptor to hand an interpreter, -1 when no such memory can be had (no conversion
// can start then: the adapter answers as for memory that ran out).
int feed_memory_descriptor();

// The slot's bytes, kMaxData of them; only once feed_memory_descriptor() gave one.
char* feed_slot(uint32_t slot);

}  // namespace gsdll

#endif
