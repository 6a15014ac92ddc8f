// Byte streams.
#ifndef KIT_DATA_IO_H
#define KIT_DATA_IO_H

#include <stdio.h>  // SEEK_SET, SEEK_CUR, SEEK_END

#include <SupportDefs.h>

class BDataIO {
 public:
  virtual ~BDataIO();
  // Both answer the number of bytes moved, or a negative status.
  virtual ssize_t Read(void* buffer, size_t size) = 0;
  virtual ssize_t Write(const void* buffer, size_t size) = 0;
};

// A stream with a position: Read and Write work at Position() and move it.
class BPositionIO : public BDataIO {
 public:
  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;

  virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
  virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
  // SEEK_SET, SEEK_CUR or SEEK_END; answers the new position or a negative status.
  virtual off_t Seek(off_t position, uint32 seekMode) = 0;
  virtual off_t Position() const = 0;
  virtual status_t SetSize(off_t size);
  virtual status_t GetSize(off_t* size) const;
};

// A stream in memory that grows as it is written.
class BMallocIO : public BPositionIO {
 public:
  BMallocIO();
  ~BMallocIO() override;
  BMallocIO(const BMallocIO&) = delete;
  BMallocIO& operator=(const BMallocIO&) = delete;

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  status_t SetSize(off_t size) override;

  void SetBlockSize(size_t blockSize);
  const void* Buffer() const;
  size_t BufferLength() const;

 private:
  status_t Reserve(size_t size);

  uint8* fData = nullptr;
  size_t fLength = 0;
  size_t fCapacity = 0;
  size_t fBlockSize = 256;
  off_t fPosition = 0;
};

// A stream over a block of memory that the caller owns; it never grows.
class BMemoryIO : public BPositionIO {
 public:
  BMemoryIO(const void* data, size_t length);  // read-only
  BMemoryIO(void* data, size_t length);

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  status_t SetSize(off_t size) override;

 private:
  uint8* fData;
  size_t fLength;
  size_t fCapacity;
  bool fReadOnly;
  off_t fPosition = 0;
};

#endif
