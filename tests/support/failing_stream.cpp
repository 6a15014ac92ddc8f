#include "support/failing_stream.h"

namespace orvent_test {

ssize_t FailingStream::WriteAt(off_t position, const void* buffer, size_t size) {
  if (fTaken + size <= fLimit) {
    ssize_t written = BMallocIO::WriteAt(position, buffer, size);
    if (written > 0) fTaken += (size_t)written;
    return written;
  }
  fFailedWrites++;
  if (fFailure != kShortWrite) return fFailure;
  size_t fits = fLimit - fTaken;
  ssize_t written = fits > 0 ? BMallocIO::WriteAt(position, buffer, fits) : 0;
  if (written > 0) fTaken += (size_t)written;
  return written;
}

}  // namespace orvent_test
