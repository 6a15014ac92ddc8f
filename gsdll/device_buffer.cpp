#include "gsdll/device_buffer.h"

#include <sys/mman.h>

#include "gsdll/device_options.h"

namespace gsdll {

namespace {

// The largest side GSDLL_SIZE can tell: 16 bits.
constexpr int32_t kMaxSide = 0xFFFF;
constexpr int32_t kBytesPerPixel = 4;

// Where the described page ends in the memory; 0 when it does not lie inside it.
uint64_t page_end(const SizeReport& size, uint64_t memoryLength) {
  if (size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide)
    return 0;
  if ((int64_t)size.bytesPerRow < (int64_t)size.width * kBytesPerPixel) return 0;
  if (size.length != memoryLength || size.offset > memoryLength) return 0;
  uint64_t needed = (uint64_t)size.bytesPerRow * (uint64_t)(size.height - 1) +
                    (uint64_t)size.width * kBytesPerPixel;
  return needed <= memoryLength - size.offset ? size.offset + needed : 0;
}

}  // namespace

bool Device::Map(const os::SharedMemory& memory, const SizeReport& size) {
  Lock();
  fMapping.Reset();
  fPixels = DevicePixels{};
  // The memory must be sealed against shrinking, or reading it could fault.
  uint64_t length = memory.HasSeals(F_SEAL_SHRINK) ? memory.Length() : 0;
  uint64_t end = length > 0 && size.format == kDisplayFormat ? page_end(size, length) : 0;
  if (end != 0) fMapping = memory.Map(PROT_READ);
  if (fMapping.Valid()) {
    // The page is read whole when it is written: in place at once, not a fault at a time. The
    // rest of the memory is room the page may grow into, not yet memory, and is left so.
    madvise(fMapping.Bytes(), (size_t)end, MADV_POPULATE_READ);
    fPixels = {reinterpret_cast<const uint8_t*>(fMapping.Bytes()) + size.offset, size.width,
               size.height, size.bytesPerRow};
  }
  Unlock();
  return fMapping.Valid();
}

void Device::Unmap() {
  Lock();
  fMapping.Reset();
  fPixels = DevicePixels{};
  Unlock();
}

bool Device::Pixels(DevicePixels* pixels) const {
  if (!fMapping.Valid()) return false;
  *pixels = fPixels;
  return true;
}

}  // namespace gsdll
