#include "input_file.h"

#include <errno.h>
#include <unistd.h>

#include "standard_stream.h"

namespace {

// Beyond what any document or picture the add-on takes can be, and no input that never ends
// (a terminal left open, /dev/zero) can make the host ask for more.
constexpr size_t kLargestInMemory = (size_t)1 << 30;
constexpr size_t kReadSize = 1 << 16;

bool can_seek(int fd) { return lseek(fd, 0, SEEK_CUR) >= 0; }

}  // namespace

status_t InputFile::Open(const char* path, ReadProblem* problem) {
  if (is_standard_stream(path)) return ReadIntoMemory(STDIN_FILENO, problem);
  if (status_t status = fFile.SetTo(path, B_READ_ONLY); status != B_OK) return status;
  if (!can_seek(fFile.Descriptor())) {
    status_t status = ReadIntoMemory(fFile.Descriptor(), problem);
    fFile.Unset();
    return status;
  }
  fStream = &fBuffer;
  return B_OK;
}

status_t InputFile::ReadIntoMemory(int fd, ReadProblem* problem) {
  static_assert(kLargestInMemory % kReadSize == 0);
  char chunk[kReadSize];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof(chunk));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return status_from_errno(errno);
    if (got == 0) break;
    if (fMemory.BufferLength() + (size_t)got > kLargestInMemory)
      return problem->Set(B_FILE_TOO_LARGE, "more than the %zu MiB that translate reads into memory",
                          kLargestInMemory >> 20);
    ssize_t kept = fMemory.Write(chunk, (size_t)got);
    if (kept != got)
      return problem->Set(kept < 0 ? (status_t)kept : B_NO_MEMORY,
                          "not enough memory to hold the input");
  }
  fMemory.Seek(0, SEEK_SET);
  fStream = &fMemory;
  return B_OK;
}
