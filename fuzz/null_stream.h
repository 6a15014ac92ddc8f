// A destination that keeps only what a check needs: its size, its first bytes and a count of
// bytes, so that large outputs cost no memory.
#ifndef ORVENT_FUZZ_NULL_STREAM_H
#define ORVENT_FUZZ_NULL_STREAM_H

#include <string.h>

#include <string>

#include <DataIO.h>

class NullStream : public BPositionIO {
 public:
  ssize_t ReadAt(off_t, void*, size_t) override { return 0; }
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override {
    if (position < (off_t)kKept) {
      size_t keep = std::min(size, kKept - (size_t)position);
      if (fHead.size() < (size_t)position + keep) fHead.resize((size_t)position + keep);
      memcpy(&fHead[(size_t)position], buffer, keep);
    }
    if (position + (off_t)size > fEnd) fEnd = position + (off_t)size;
    fWritten += size;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    for (size_t i = 0; i < size; i++) fSum += bytes[i];
    return (ssize_t)size;
  }
  off_t Seek(off_t position, uint32 mode) override {
    off_t base = mode == SEEK_SET ? 0 : mode == SEEK_CUR ? fAt : fEnd;
    if (base + position < 0) return B_BAD_VALUE;
    return fAt = base + position;
  }
  off_t Position() const override { return fAt; }
  status_t SetSize(off_t size) override {
    fEnd = size;
    return B_OK;
  }
  ssize_t Write(const void* buffer, size_t size) override {
    ssize_t n = WriteAt(fAt, buffer, size);
    fAt += n;
    return n;
  }

  // The first kKept bytes, the end of what was written, and the count of bytes written.
  const std::string& Head() const { return fHead; }
  off_t End() const { return fEnd; }
  size_t Written() const { return fWritten; }

  static constexpr size_t kKept = 64;

 private:
  std::string fHead;
  off_t fAt = 0, fEnd = 0;
  size_t fWritten = 0;
  // Every byte written is read, so that a write from beyond its buffer is caught.
  unsigned long fSum = 0;
};

#endif
