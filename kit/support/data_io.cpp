/*
 * Builds the calls that move a stream's position from the positioned ones: Read and Write ask for
 * Position, transfer there, then step forward by the count moved.
 */
#include <DataIO.h>

BDataIO::~BDataIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size) {
  off_t position = Position();
  if (position < 0) return (ssize_t)position;
  ssize_t result = ReadAt(position, buffer, size);
  // An error or the end of the data leaves the position alone.
  if (result > 0) Seek(result, SEEK_CUR);
  return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size) {
  off_t position = Position();
  if (position < 0) return (ssize_t)position;
  ssize_t result = WriteAt(position, buffer, size);
  if (result > 0) Seek(result, SEEK_CUR);
  return result;
}

status_t BPositionIO::SetSize(off_t) { return B_ERROR; }

status_t BPositionIO::GetSize(off_t* size) const {
  // Seek is not const, but measuring the end and coming back leaves the stream as it was.
  BPositionIO* self = const_cast<BPositionIO*>(this);
  off_t current = Position();
  if (current < 0) return (status_t)current;
  off_t end = self->Seek(0, SEEK_END);
  // Done before `end` is checked, so a failed measurement also tries to return.
  self->Seek(current, SEEK_SET);
  if (end < 0) return (status_t)end;
  *size = end;
  return B_OK;
}
