// A destination written front to back: standard output, a pipe, a FIFO, a terminal or a
// device. Such a thing cannot be sized (sizing it means nothing, so SetSize succeeds and does
// nothing) and often cannot seek, so it is written with write(2) at wherever it stands, and a
// write anywhere but at the end of what was written is refused. Every write still tells.
#ifndef ORVENT_TOOLS_TRANSLATE_SEQUENTIAL_STREAM_H
#define ORVENT_TOOLS_TRANSLATE_SEQUENTIAL_STREAM_H

#include <File.h>

class SequentialStream : public BPositionIO {
 public:
  SequentialStream() = default;
  SequentialStream(const SequentialStream&) = delete;
  SequentialStream& operator=(const SequentialStream&) = delete;

  // Writes to fd, which stays the caller's to close.
  void SetTo(int fd);
  void Unset() { fFile.Unset(); }

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override { return fWritten; }
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

 private:
  BFile fFile;  // its Write is write(2), carried on until all is written
  off_t fWritten = 0;
};

#endif
