// A PDF the add-on hands as a file, as the interpreter is to have it: a descriptor of the
// adapter's own, opened for reading alone, whatever the host opened the file for, so that
// nothing in the interpreter's process can write the host's file through it.
#ifndef ORVENT_GSDLL_DOCUMENT_FILE_H
#define ORVENT_GSDLL_DOCUMENT_FILE_H

#include <sys/types.h>
#include <time.h>

#include "os/unique_fd.h"

namespace gsdll {

// What a PDF begins with.
constexpr char kPdfMagic[4] = {'%', 'P', 'D', 'F'};

// What tells that a file's bytes are unchanged: the same file, of the same size, last
// changed at the same moment (its ctime, which no process can set at will).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  struct timespec changed {};
  bool Valid() const { return size >= 0; }
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The identity of the file open at `fd`; not Valid where it cannot be told.
FileIdentity identity_of(int fd);

// The file open at `fd`, when it is a regular file that begins as a PDF does, opened again
// read-only (through /proc/self/fd; where that cannot be, the descriptor itself when it was
// opened read-only); invalid otherwise. `fd` stays the caller's.
os::UniqueFd read_only_pdf(int fd);

}  // namespace gsdll

#endif
