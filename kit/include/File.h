// A file stream over a POSIX descriptor.
#ifndef KIT_FILE_H
#define KIT_FILE_H

#include <DataIO.h>

// The low two bits hold one of three access modes, to be compared after masking with
// B_ACCESS_MODE_MASK, and the higher bits are separate flags: B_WRITE_ONLY | B_CREATE_FILE |
// B_ERASE_FILE is 0x0501. BFile takes such a mode with a path.
enum {
  B_READ_ONLY = 0x0000,
  B_WRITE_ONLY = 0x0001,
  B_READ_WRITE = 0x0002,
  B_ACCESS_MODE_MASK = 0x0003,
  B_CREATE_FILE = 0x0100,
  B_FAIL_IF_EXISTS = 0x0200,
  B_ERASE_FILE = 0x0400,
  B_OPEN_AT_END = 0x0800,
};

class BFile : public BPositionIO {
 public:
  BFile();
  BFile(const char* path, uint32 openMode);
  ~BFile() override;
  // Not copyable, as two objects would then hold the same descriptor and both could close it.
  BFile(const BFile&) = delete;
  BFile& operator=(const BFile&) = delete;

  status_t SetTo(const char* path, uint32 openMode);
  // Adopts an open descriptor; the file closes it when `owned`.
  status_t SetTo(int fd, bool owned);
  void Unset();
  status_t InitCheck() const;
  int Descriptor() const { return fFd; }

  ssize_t Read(void* buffer, size_t size) override;
  ssize_t Write(const void* buffer, size_t size) override;
  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  status_t SetSize(off_t size) override;
  status_t GetSize(off_t* size) const override;

 private:
  // -1 means no descriptor, since 0 is a valid one.
  int fFd = -1;
  bool fOwned = false;
  status_t fStatus = B_NO_INIT;
};

#endif
