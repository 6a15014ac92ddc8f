// A stream that passes everything on and remembers the first write that failed or fell short,
// so that a translator which ignores a failed write cannot make a broken file look finished.
#ifndef ORVENT_TOOLS_TRANSLATE_WRITE_LATCH_H
#define ORVENT_TOOLS_TRANSLATE_WRITE_LATCH_H

#include <DataIO.h>

class WriteLatch : public BPositionIO {
 public:
  explicit WriteLatch(BPositionIO* stream) : fStream(stream) {}

  // B_OK while every write went through whole.
  status_t FirstError() const { return fFirstError; }

  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

 private:
  ssize_t Note(ssize_t result, size_t size);

  BPositionIO* fStream;
  status_t fFirstError = B_OK;
};

#endif
