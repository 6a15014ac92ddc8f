// A stream that passes everything on and remembers the first write (or sizing) that failed,
// so that a translator which ignores a failed write cannot make a broken file look finished.
// A write that falls short is carried on until it is whole or fails with its reason.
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
  template <typename Call>
  ssize_t Carry(size_t size, Call write);
  ssize_t Note(status_t error);

  BPositionIO* fStream;
  status_t fFirstError = B_OK;
};

#endif
