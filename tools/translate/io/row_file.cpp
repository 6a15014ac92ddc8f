/*
 * Keeps equal-sized rows in one file, row n at byte n * fRowSize, so that they can be written and
 * read back in any order. Create must succeed first, since it sets the descriptor and the row size
 * that ReadRow and WriteRow use.
 */
#include "io/row_file.h"

#include <Errors.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

constexpr char kFallbackDirectory[] = "/tmp";

std::string temporary_directory() {
  const char* directory = getenv("TMPDIR");
  return directory != nullptr && directory[0] != '\0' ? directory : kFallbackDirectory;
}

// O_TMPFILE where the file system has it; else a file made with mkstemp and unlinked at once.
int unnamed_file() {
  std::string directory = temporary_directory();
  int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these two errors, which tell that O_TMPFILE is not supported here, lead to the fallback;
  // after another one errno is left for the caller's message.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  std::string name = directory + "/translate-rows-XXXXXX";
  // The X's are replaced in place, so name then holds the real name that unlink needs.
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// Reads errno, so nothing that may change it can come between the failed call and this one.
status_t io_failure(ReadProblem* problem, const char* what) {
  return problem->Set(status_from_errno(errno), "a temporary file could not be %s: %s", what,
                      strerror(errno));
}

}  // namespace

RowFile::~RowFile() {
  if (fFd >= 0) close(fFd);
}

status_t RowFile::Create(uint64 rows, size_t rowSize, ReadProblem* problem) {
  fFd = unnamed_file();
  if (fFd < 0) return io_failure(problem, "made");
  fRowSize = rowSize;
  // Growing an empty file this way fills it with zeros, so a row never written reads as 0.
  if (ftruncate(fFd, (off_t)(rows * rowSize)) != 0) return io_failure(problem, "sized");
  return B_OK;
}

status_t RowFile::ReadRow(uint64 row, uint8* bytes, ReadProblem* problem) const {
  for (size_t done = 0; done < fRowSize;) {
    // A read may stop early: with rows of 100 bytes, row 3 and 40 bytes done, the next asks for 60
    // at 340.
    ssize_t got = pread(fFd, bytes + done, fRowSize - done, (off_t)(row * fRowSize + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The end of the file sets no errno, so one is supplied for the message.
      if (got == 0) errno = EIO;
      return io_failure(problem, "read");
    }
    done += (size_t)got;
  }
  return B_OK;
}

status_t RowFile::WriteRow(uint64 row, const uint8* bytes, ReadProblem* problem) {
  for (size_t done = 0; done < fRowSize;) {
    ssize_t written = pwrite(fFd, bytes + done, fRowSize - done, (off_t)(row * fRowSize + done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return io_failure(problem, "written");
    done += (size_t)written;
  }
  return B_OK;
}
