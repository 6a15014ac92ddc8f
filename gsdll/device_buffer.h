// The adapter's view of the interpreter's page: the worker's pixel memory mapped read-only,
// the handle the add-on knows the device by, and the lock that guards the memory. The
// adapter holds the lock whenever the interpreter runs or the memory is changed; the add-on
// takes it around each draw. It is recursive, so a draw from inside a callback, on the thread
// that runs the interpreter, goes through.
#ifndef ORVENT_GSDLL_DEVICE_BUFFER_H
#define ORVENT_GSDLL_DEVICE_BUFFER_H

#include <stdint.h>

#include "gsdll/protocol.h"

namespace gsdll {

struct DevicePixels {
  const uint8_t* first;  // the top-left pixel
  int32_t width;
  int32_t height;
  int32_t bytesPerRow;
};

// The one device handle of the process; it stays valid for the life of the library.
char* device_handle();
bool is_device_handle(const char* handle);

// 0 when done; non-zero when the lock is not this thread's to release.
int lock_device();
int unlock_device();

// Maps the memory that a SIZE message announced, after checking that the described page lies
// inside it; the former page is dropped. Takes the lock. False when the description does not
// hold, and then the device has no pixels until the next size.
bool map_device_pixels(int fd, const SizeReport& size);

// Drops the pixels (the device closed, or the instance ended). Takes the lock.
void unmap_device_pixels();

// The current pixels; false when there are none. Only while holding the lock.
bool device_pixels(DevicePixels* pixels);

}  // namespace gsdll

#endif
