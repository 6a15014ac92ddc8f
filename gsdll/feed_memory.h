// The memory one session feeds documents through: shared with each interpreter that reads a
// document, so that the document's bytes cross to it without a copy through the channel.
// Sealed at its length, so an interpreter can trust what it maps; and, once the adapter has
// its own mapping, against any new writable one, so no interpreter can write into it.
#ifndef ORVENT_GSDLL_FEED_MEMORY_H
#define ORVENT_GSDLL_FEED_MEMORY_H

#include <stddef.h>
#include <stdint.h>

#include "gsdll/protocol.h"
#include "os/shared_memory.h"

namespace gsdll {

class FeedMemory {
 public:
  // Made on first need; false when no such memory can be had (no conversion can start then).
  bool Ready();
  // The descriptor to hand an interpreter; only once Ready.
  int Descriptor() const { return fMemory.Fd(); }
  // The slot's kMaxData bytes; only once Ready.
  char* Slot(uint32_t slot) { return fMapping.Bytes() + (size_t)slot * kMaxData; }
  // Notes that a document wrote this much of a slot.
  void Used(uint32_t slot, size_t length);
  // Clears what a document left: the next interpreter maps the same memory.
  void Forget();

 private:
  os::SharedMemory fMemory;
  os::Mapping fMapping;
  bool fTried = false;
  size_t fUsed[kFeedSlots] = {};
};

}  // namespace gsdll

#endif
