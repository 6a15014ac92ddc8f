// A destination that takes the first `limit` bytes written to it and no more, like a full disk
// or a pipe closed by its reader: the write that would pass the limit fails, with a chosen
// status or as a short write, and so does every write after it.
#ifndef ORVENT_TESTS_FAILING_STREAM_H
#define ORVENT_TESTS_FAILING_STREAM_H

#include <string>

#include <DataIO.h>
#include <gtest/gtest.h>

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
  // Whether a writer meaning to write `whole` stopped at the first failure: it tried no write
  // after it, and the stream holds the whole's first `limit` bytes (for a short write) or its
  // writes before the failing one (for a status).
  testing::AssertionResult StoppedAtTheFailure(const std::string& whole) const;

 private:
  size_t fLimit;
  status_t fFailure;
  size_t fTaken = 0;
  size_t fFailedWrites = 0;
};

// The failures a writer is put through, and what it must answer: the stream's own status, or
// B_ERROR for a short write.
struct WriteFailure {
  status_t answer;
  status_t expected;
};
inline constexpr WriteFailure kWriteFailures[] = {{B_DEVICE_FULL, B_DEVICE_FULL},
                                                  {B_IO_ERROR, B_IO_ERROR},
                                                  {FailingStream::kShortWrite, B_ERROR}};

}  // namespace orvent_test

#endif
