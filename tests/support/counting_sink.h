// A destination for pictures too large to keep: it takes what it is written front to back
// (a write anywhere else fails), keeps the bitmap stream's header and the last pixel written,
// and counts the rest.
#ifndef ORVENT_TESTS_COUNTING_SINK_H
#define ORVENT_TESTS_COUNTING_SINK_H

#include <stdint.h>

#include <DataIO.h>

namespace orvent_test {

class CountingSink : public BPositionIO {
 public:
  ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 mode) override;
  off_t Position() const override { return fPosition; }
  ssize_t Write(const void* buffer, size_t size) override;
  status_t SetSize(off_t) override { return B_OK; }

  // The picture's size as the header's bounds tell it.
  int Width() const { return (int)Bound(12) - (int)Bound(4) + 1; }
  int Height() const { return (int)Bound(16) - (int)Bound(8) + 1; }

  off_t fTaken = 0;  // bytes written
  uint32_t fLastPixel = 0;

 private:
  float Bound(int offset) const;

  off_t fPosition = 0;
  char fHeader[32] = {};
};

}  // namespace orvent_test

#endif
