/*
 * Turns a caller's descriptor into a separate read-only one for a PDF, and reads from fstat the
 * fields that identify a file. A PDF descriptor must be a regular file, be obtainable for reading
 * alone and start with the magic, tested in that order; a failure of any gives an invalid
 * UniqueFd.
 */
#include "gsdll/document_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gsdll {

namespace {

constexpr char kOwnDescriptorFormat[] = "/proc/self/fd/%d";

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new open file description of the same file, for reading alone.
os::UniqueFd reopen_for_reading(int fd, const struct stat& file) {
  char path[32];
  snprintf(path, sizeof(path), kOwnDescriptorFormat, fd);
  os::UniqueFd reopened(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat status;
  if (reopened.Valid() && fstat(reopened.Get(), &status) == 0 && same_file(status, file))
    return reopened;
  // A duplicate shares the access mode and offset of the original, so it will do only where the
  // original is already read-only.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != O_RDONLY) return os::UniqueFd();
  return os::UniqueFd(fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

bool starts_as_pdf(int fd) {
  char first[sizeof(kPdfMagic)];
  // pread leaves the file offset alone, which a duplicated descriptor shares with the caller's.
  return pread(fd, first, sizeof(first), 0) == (ssize_t)sizeof(first) &&
         memcmp(first, kPdfMagic, sizeof(first)) == 0;
}

}  // namespace

os::UniqueFd read_only_pdf(int fd) {
  struct stat file;
  if (fd < 0 || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return os::UniqueFd();
  os::UniqueFd document = reopen_for_reading(fd, file);
  if (!document.Valid() || !starts_as_pdf(document.Get())) return os::UniqueFd();
  return document;
}

FileIdentity identity_of(int fd) {
  FileIdentity identity;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return identity;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = status.st_size;
  identity.changed = status.st_ctim;
  return identity;
}

}  // namespace gsdll
