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
      if (head.size() < (size_t)position + keep) head.resize((size_t)position + keep);
      memcpy(&head[(size_t)position], buffer, keep);
    }
    if (position + (off_t)size > end) end = position + (off_t)size;
    written += size;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    for (size_t i = 0; i < size; i++) sum += bytes[i];
    return (ssize_t)size;
  }
  off_t Seek(off_t position, uint32 mode) override {
    off_t base = mode == SEEK_SET ? 0 : mode == SEEK_CUR ? at : end;
    if (base + position < 0) return B_BAD_VALUE;
    return at = base + position;
  }
  off_t Position() const override { return at; }
  status_t SetSize(off_t size) override {
    end = size;
    return B_OK;
  }
  ssize_t Write(const void* buffer, size_t size) override {
    ssize_t n = WriteAt(at, buffer, size);
    at += n;
    return n;
  }

  static constexpr size_t kKept = 64;
  std::string head;
  off_t at = 0, end = 0;
  size_t written = 0;
  unsigned long sum = 0;
};

#endif
