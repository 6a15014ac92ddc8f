// The adapter's view of one interpreter's page: the worker's page memory mapped read-only,
// and the lock that guards it. The adapter holds the lock whenever its interpreter runs or
// the memory is changed; the add-on takes it around each draw. It is recursive, so a draw
// from inside a callback, on the thread that runs the interpreter, goes through. The add-on
// knows a device by its handle, which stays valid for the life of the library.
#ifndef ORVENT_GSDLL_DEVICE_BUFFER_H
#define ORVENT_GSDLL_DEVICE_BUFFER_H

#include <pthread.h>
#include <stdint.h>

#include "gsdll/protocol.h"
#include "os/shared_memory.h"

namespace gsdll {

struct DevicePixels {
  const uint8_t* first;  // the top-left pixel
  int32_t width;
  int32_t height;
  int32_t bytesPerRow;
};

class Device {
 public:
  Device() = default;
  ~Device() { pthread_mutex_destroy(&fLock); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  char* Handle() { return reinterpret_cast<char*>(this); }

  // 0 when done; non-zero when the lock is not this thread's to release.
  int Lock() { return pthread_mutex_lock(&fLock); }
  int Unlock() { return pthread_mutex_unlock(&fLock); }

  // Maps the memory that a size report announced, after checking that the described page
  // lies inside it; the former page is dropped. Takes the lock. False when the description
  // does not hold, and then the device has no pixels until the next size.
  bool Map(const os::SharedMemory& memory, const SizeReport& size);
  // Drops the pixels (the device closed, or the instance ended). Takes the lock.
  void Unmap();
  // The current pixels; false when there are none. Only while holding the lock.
  bool Pixels(DevicePixels* pixels) const;

 private:
  pthread_mutex_t fLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  os::Mapping fMapping;
  DevicePixels fPixels{};
};

}  // namespace gsdll

#endif
