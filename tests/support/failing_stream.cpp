/*
 * Stores writes until their total would pass fLimit, then fails them and counts the failures, so a
 * test can check that the writer stopped at once. The total counts bytes written, not the
 * position, so overwriting uses up the limit too.
 */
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
  // With a limit of 10 and 8 taken, a write of 5 stores 2 and returns 2; at the limit it returns
  // 0.
  size_t fits = fLimit - fTaken;
  ssize_t written = fits > 0 ? BMallocIO::WriteAt(position, buffer, fits) : 0;
  if (written > 0) fTaken += (size_t)written;
  return written;
}

testing::AssertionResult FailingStream::StoppedAtTheFailure(const std::string& whole) const {
  if (fFailedWrites != 1)
    return testing::AssertionFailure() << fFailedWrites << " writes failed, not the first alone";
  std::string held(static_cast<const char*>(Buffer()), BufferLength());
  bool prefix = held.size() <= fLimit && whole.compare(0, held.size(), held) == 0;
  // A short write fills the stream up to the limit, while an error code stores nothing of the
  // failed write, so less may be held.
  if (!prefix || (fFailure == kShortWrite && held.size() != fLimit))
    return testing::AssertionFailure() << "the stream holds " << held.size() << " bytes, not the first "
                                       << (fFailure == kShortWrite ? "" : "up to ") << fLimit
                                       << " of what was meant";
  return testing::AssertionSuccess();
}

}  // namespace orvent_test
