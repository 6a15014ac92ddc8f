#include "gsdll/device_buffer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "gsdll/device_options.h"

namespace gsdll {

namespace {

// The largest side GSDLL_SIZE can tell: 16 bits.
constexpr int32_t kMaxSide = 0xFFFF;
constexpr int32_t kBytesPerPixel = 4;

struct Device {
  const uint8_t* mapping = nullptr;
  size_t mappingLength = 0;
  DevicePixels pixels{};
};

Device s_device;
pthread_mutex_t s_lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

void drop_mapping() {
  if (s_device.mapping != nullptr) munmap(const_cast<uint8_t*>(s_device.mapping),
                                          s_device.mappingLength);
  s_device = Device();
}

// The memory must be sealed against shrinking, or reading it could fault.
bool sealed_length(int fd, uint64_t* length) {
  int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || status.st_size < 0) return false;
  *length = (uint64_t)status.st_size;
  return true;
}

// Where the described page ends in the file; 0 when it does not lie inside it.
uint64_t page_end(const SizeReport& size, uint64_t fileLength) {
  if (size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide)
    return 0;
  if ((int64_t)size.bytesPerRow < (int64_t)size.width * kBytesPerPixel) return 0;
  if (size.length != fileLength || size.offset > fileLength) return 0;
  uint64_t needed = (uint64_t)size.bytesPerRow * (uint64_t)(size.height - 1) +
                    (uint64_t)size.width * kBytesPerPixel;
  return needed <= fileLength - size.offset ? size.offset + needed : 0;
}

}  // namespace

char* device_handle() { return reinterpret_cast<char*>(&s_device); }

bool is_device_handle(const char* handle) { return handle == device_handle(); }

int lock_device() { return pthread_mutex_lock(&s_lock); }

int unlock_device() { return pthread_mutex_unlock(&s_lock); }

bool map_device_pixels(int fd, const SizeReport& size) {
  lock_device();
  drop_mapping();
  uint64_t fileLength = 0, end = 0;
  bool usable = fd >= 0 && size.format == kDisplayFormat && sealed_length(fd, &fileLength) &&
                (end = page_end(size, fileLength)) != 0;
  void* mapping =
      usable ? mmap(nullptr, (size_t)fileLength, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (mapping != MAP_FAILED) {
    // The page is read whole when it is written: in place at once, not a fault at a time. The
    // rest of the file is room the page may grow into, not yet memory, and is left so.
    madvise(mapping, (size_t)end, MADV_POPULATE_READ);
    s_device.mapping = static_cast<const uint8_t*>(mapping);
    s_device.mappingLength = (size_t)fileLength;
    s_device.pixels = {s_device.mapping + size.offset, size.width, size.height, size.bytesPerRow};
  }
  unlock_device();
  return mapping != MAP_FAILED;
}

void unmap_device_pixels() {
  lock_device();
  drop_mapping();
  unlock_device();
}

bool device_pixels(DevicePixels* pixels) {
  if (s_device.mapping == nullptr) return false;
  *pixels = s_device.pixels;
  return true;
}

}  // namespace gsdll
