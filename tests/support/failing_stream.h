// A destination that takes the first `limit` bytes written to it and no more, like a full disk
// or a pipe closed by its reader: the write that would pass the limit fails, with a chosen
// status or as a short write, and so does every write after it.
#ifndef ORVENT_TESTS_FAILING_STREAM_H
#define ORVENT_TESTS_FAILING_STREAM_H

#include <DataIO.h>

namespace orvent_test {

class FailingStream : public BMallocIO {
 public:
  // The failing write takes the bytes that fit below the limit and answers that count.
  static constexpr status_t kShortWrite = 0;

  // `failure` is a negative status, or kShortWrite.
  FailingStream(size_t limit, status_t failure) : fLimit(limit), fFailure(failure) {}

  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;

  // Writes that failed or fell short: 1 for a writer that stops at the first failure.
  size_t FailedWrites() const { return fFailedWrites; }

 private:
  size_t fLimit;
  status_t fFailure;
  size_t fTaken = 0;
  size_t fFailedWrites = 0;
};

}  // namespace orvent_test

#endif
