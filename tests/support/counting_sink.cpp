/*
 * Accepts a stream of bytes in order while storing almost none of it. Write passes fPosition to
 * WriteAt, which insists that it equals fTaken, so a Seek elsewhere makes the next write fail.
 */
#include "support/counting_sink.h"

#include <string.h>

namespace orvent_test {

ssize_t CountingSink::WriteAt(off_t position, const void* buffer, size_t size) {
  if (position != fTaken) return B_ERROR;
  const char* bytes = static_cast<const char*>(buffer);
  for (size_t i = 0; i < size && position + (off_t)i < (off_t)sizeof(fHeader); i++)
    fHeader[position + i] = bytes[i];
  fTaken += (off_t)size;
  // Holds a whole pixel only if the write ends on a pixel boundary; a shorter write leaves the old
  // value.
  if (size >= 4) memcpy(&fLastPixel, bytes + size - 4, 4);
  return (ssize_t)size;
}

off_t CountingSink::Seek(off_t position, uint32 mode) {
  // Other modes move nothing and just report the position.
  if (mode == SEEK_SET) fPosition = position;
  return fPosition;
}

ssize_t CountingSink::Write(const void* buffer, size_t size) {
  ssize_t result = WriteAt(fPosition, buffer, size);
  if (result > 0) fPosition += result;
  return result;
}

// A bound of the header: a big-endian float.
float CountingSink::Bound(int offset) const {
  // The cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher ones.
  uint32_t bits = (uint32_t)(uint8_t)fHeader[offset] << 24 |
                  (uint32_t)(uint8_t)fHeader[offset + 1] << 16 |
                  (uint32_t)(uint8_t)fHeader[offset + 2] << 8 | (uint8_t)fHeader[offset + 3];
  float value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

}  // namespace orvent_test
