/*
 * Wraps a file descriptor in stream calls that return counts or kit statuses in place of errno.
 * Opening by path ends in the SetTo that takes a descriptor, and fOwned decides whether Unset
 * closes it; fFd is -1 while nothing is held, which each transfer tests first. Transfers and
 * resizing start again when a signal interrupts them.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <File.h>

namespace {

// Must follow the failed call directly, before another call can change errno.
status_t last_error() { return status_from_errno(errno); }

// The access mode is one value within the mask, not separate bits, and an unknown one opens for
// reading. O_CLOEXEC keeps the descriptor from programs started with exec.
int open_flags(uint32 mode) {
  int flags = O_CLOEXEC;
  switch (mode & B_ACCESS_MODE_MASK) {
    case B_WRITE_ONLY: flags |= O_WRONLY; break;
    case B_READ_WRITE: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  if (mode & B_CREATE_FILE) flags |= O_CREAT;
  if (mode & B_FAIL_IF_EXISTS) flags |= O_EXCL;
  if (mode & B_ERASE_FILE) flags |= O_TRUNC;
  if (mode & B_OPEN_AT_END) flags |= O_APPEND;
  return flags;
}

// One transfer, retried when a signal interrupts it.
template <typename Call>
ssize_t retry(Call call) {
  // The call runs anew each round, so it must make a single system call and leave errno as that
  // call set it.
  for (;;) {
    ssize_t n = call();
    if (n >= 0) return n;
    if (errno != EINTR) return last_error();
  }
}

}  // namespace

BFile::BFile() = default;

// A constructor returns nothing; InitCheck tells whether the file opened.
BFile::BFile(const char* path, uint32 openMode) { SetTo(path, openMode); }

BFile::~BFile() { Unset(); }

status_t BFile::SetTo(const char* path, uint32 openMode) {
  Unset();
  if (path == nullptr) return fStatus = B_BAD_VALUE;
  // The permissions matter just when the file is created, and the process's umask narrows them.
  int fd = open(path, open_flags(openMode), 0666);
  if (fd < 0) return fStatus = last_error();
  struct stat info;
  // open accepts a directory for reading, so it is turned away here, before the object takes the
  // descriptor.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    return fStatus = B_IS_A_DIRECTORY;
  }
  return SetTo(fd, true);
}

// With `owned` false, closing the descriptor remains the caller's task.
status_t BFile::SetTo(int fd, bool owned) {
  Unset();
  if (fd < 0) return fStatus = B_BAD_VALUE;
  fFd = fd;
  fOwned = owned;
  return fStatus = B_OK;
}

// Resetting fFd makes a second call harmless: it finds -1 and closes nothing.
void BFile::Unset() {
  if (fFd >= 0 && fOwned) close(fFd);
  fFd = -1;
  fOwned = false;
  fStatus = B_NO_INIT;
}

status_t BFile::InitCheck() const { return fStatus; }

// One read, which may return fewer bytes than asked; 0 means the end of the file.
ssize_t BFile::Read(void* buffer, size_t size) {
  if (fFd < 0) return B_FILE_ERROR;
  return retry([&] { return read(fFd, buffer, size); });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size) {
  if (fFd < 0) return B_FILE_ERROR;
  if (position < 0) return B_BAD_VALUE;
  return retry([&] { return pread(fFd, buffer, size, position); });
}

// A write that the kernel takes in part is carried on until all is written or it fails.
ssize_t BFile::Write(const void* buffer, size_t size) {
  if (fFd < 0) return B_FILE_ERROR;
  const uint8* bytes = static_cast<const uint8*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = retry([&] { return write(fFd, bytes + done, size - done); });
    // If 6 of 10 bytes went out before the error, the result is 6 and the error itself is not
    // reported.
    if (n < 0) return done > 0 ? (ssize_t)done : n;
    if (n == 0) break;
    done += (size_t)n;
  }
  return (ssize_t)done;
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size) {
  if (fFd < 0) return B_FILE_ERROR;
  if (position < 0) return B_BAD_VALUE;
  const uint8* bytes = static_cast<const uint8*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = retry([&] { return pwrite(fFd, bytes + done, size - done, position + done); });
    if (n < 0) return done > 0 ? (ssize_t)done : n;
    if (n == 0) break;
    done += (size_t)n;
  }
  return (ssize_t)done;
}

off_t BFile::Seek(off_t position, uint32 seekMode) {
  if (fFd < 0) return B_FILE_ERROR;
  // Keeps out further modes that lseek knows on Linux, such as SEEK_DATA.
  if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END) return B_BAD_VALUE;
  off_t result = lseek(fFd, position, (int)seekMode);
  return result < 0 ? last_error() : result;
}

off_t BFile::Position() const {
  if (fFd < 0) return B_FILE_ERROR;
  // Moving by 0 from the current place just reports it. A pipe fails with ESPIPE, which becomes
  // B_NOT_ALLOWED.
  off_t result = lseek(fFd, 0, SEEK_CUR);
  return result < 0 ? last_error() : result;
}

status_t BFile::SetSize(off_t size) {
  if (fFd < 0) return B_FILE_ERROR;
  if (size < 0) return B_BAD_VALUE;
  for (;;) {
    if (ftruncate(fFd, size) == 0) return B_OK;
    if (errno != EINTR) return last_error();
  }
}

// fstat leaves the file position alone, where BPositionIO::GetSize has to seek to the end and
// back.
status_t BFile::GetSize(off_t* size) const {
  if (fFd < 0) return B_FILE_ERROR;
  struct stat info;
  if (fstat(fFd, &info) != 0) return last_error();
  *size = info.st_size;
  return B_OK;
}
