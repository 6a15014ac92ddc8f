// A buffering wrapper around another positioned stream, so that many small reads
// or writes cost one system call per buffer rather than one each.
#ifndef KIT_BUFFER_IO_H
#define KIT_BUFFER_IO_H

#include <DataIO.h>

class BBufferIO : public BPositionIO {
 public:
  explicit BBufferIO(BPositionIO* stream, size_t bufferSize = 65536, bool ownsStream = true);
  ~BBufferIO() override;  // flushes; call Flush() first to learn whether that worked
  BBufferIO(const BBufferIO&) = delete;
  BBufferIO& operator=(const BBufferIO&) = delete;

  status_t InitCheck() const;
  status_t Flush();
  BPositionIO* Stream() const { return fStream; }

  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

 private:
  void DropReadCache();

  BPositionIO* fStream;
  bool fOwnsStream;
  uint8* fBuffer;
  size_t fBufferSize;
  off_t fBufferStart = 0;  // stream position of fBuffer[0]
  size_t fBufferLength = 0;  // valid bytes in fBuffer
  bool fDirty = false;  // fBuffer holds written bytes not yet in the stream
  off_t fPosition = 0;
};

#endif
