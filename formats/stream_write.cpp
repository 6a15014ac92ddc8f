/*
 * One Write call, no retry, its count turned into a status.
 */
#include "formats/stream_write.h"

status_t write_exactly(BDataIO* destination, const void* buffer, size_t size) {
  ssize_t written = destination->Write(buffer, size);
  if (written < 0) return (status_t)written;
  // Negative counts have already returned, so the cast cannot wrap.
  return (size_t)written == size ? B_OK : B_ERROR;
}
