/*
 * Passes writes on in strict order, with fWritten serving as position, size and the only offset
 * accepted.
 */
#include "sequential_stream.h"

void SequentialStream::SetTo(int fd) {
  fFile.SetTo(fd, false);
  // Counts from 0 whatever the descriptor already held.
  fWritten = 0;
}

ssize_t SequentialStream::ReadAt(off_t, void*, size_t) { return B_NOT_ALLOWED; }

ssize_t SequentialStream::WriteAt(off_t position, const void* buffer, size_t size) {
  if (position != fWritten) return B_NOT_ALLOWED;
  ssize_t written = fFile.Write(buffer, size);
  // Advances by what was really taken: after 10 bytes, only position 10 is accepted, and a failed
  // write moves nothing.
  if (written > 0) fWritten += written;
  return written;
}

// Only where the stream already stands.
off_t SequentialStream::Seek(off_t position, uint32 seekMode) {
  bool here = (seekMode == SEEK_SET && position == fWritten) ||
              ((seekMode == SEEK_CUR || seekMode == SEEK_END) && position == 0);
  return here ? fWritten : (off_t)B_NOT_ALLOWED;
}

status_t SequentialStream::SetSize(off_t) { return B_OK; }

status_t SequentialStream::GetSize(off_t* size) const {
  *size = fWritten;
  return B_OK;
}
