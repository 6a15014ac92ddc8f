/*
 * Makes one sealed shared memory at first need, records how far each slot was filled, and zeroes
 * just that much between documents.
 */
#include "gsdll/feed_memory.h"

#include <string.h>
#include <sys/mman.h>

namespace gsdll {

namespace {

constexpr char kFeedMemoryName[] = "orvent-feed";
constexpr unsigned int kFeedSeals = os::kFixedLength | F_SEAL_FUTURE_WRITE | F_SEAL_SEAL;

}  // namespace

bool FeedMemory::Ready() {
  if (!fTried) {
    // Set before the attempt, so a failure is remembered and not tried again.
    fTried = true;
    os::SharedMemory memory = os::SharedMemory::Create(kFeedMemoryName, kFeedLength);
    os::Mapping mapping = memory.Map(PROT_READ | PROT_WRITE);
    // The seals must follow Map: F_SEAL_FUTURE_WRITE spares a writable mapping that exists already
    // and refuses later ones.
    if (mapping.Valid() && memory.AddSeals(kFeedSeals)) {
      fMemory = std::move(memory);
      fMapping = std::move(mapping);
    }
  }
  return fMapping.Valid();
}

void FeedMemory::Used(uint32_t slot, size_t length) {
  if (length > fUsed[slot]) fUsed[slot] = length;
}

void FeedMemory::Forget() {
  if (!fMapping.Valid()) return;
  for (uint32_t slot = 0; slot < kFeedSlots; slot++) {
    memset(Slot(slot), 0, fUsed[slot]);
    fUsed[slot] = 0;
  }
}

}  // namespace gsdll
