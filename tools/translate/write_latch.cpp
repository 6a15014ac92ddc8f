#include "write_latch.h"

// A write that the stream takes only in part is carried on, so that what stopped it (a full
// disk) is what gets told, not a short count.
template <typename Call>
ssize_t WriteLatch::Carry(size_t size, Call write) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(done);
    if (n <= 0) return Note(n < 0 ? (status_t)n : B_IO_ERROR);
    done += (size_t)n;
  }
  return (ssize_t)done;
}

ssize_t WriteLatch::Note(status_t error) {
  if (fFirstError == B_OK) fFirstError = error;
  return error;
}

ssize_t WriteLatch::Read(void* buffer, size_t size) { return fStream->Read(buffer, size); }

ssize_t WriteLatch::Write(const void* buffer, size_t size) {
  const uint8* bytes = static_cast<const uint8*>(buffer);
  return Carry(size, [&](size_t done) { return fStream->Write(bytes + done, size - done); });
}

ssize_t WriteLatch::ReadAt(off_t position, void* buffer, size_t size) {
  return fStream->ReadAt(position, buffer, size);
}

ssize_t WriteLatch::WriteAt(off_t position, const void* buffer, size_t size) {
  const uint8* bytes = static_cast<const uint8*>(buffer);
  return Carry(size, [&](size_t done) {
    return fStream->WriteAt(position + (off_t)done, bytes + done, size - done);
  });
}

off_t WriteLatch::Seek(off_t position, uint32 seekMode) {
  return fStream->Seek(position, seekMode);
}

off_t WriteLatch::Position() const { return fStream->Position(); }

// A destination that takes no size (a device, a pipe) answers B_OK; a file that cannot grow
// to the size is as failed as a write that cannot.
status_t WriteLatch::SetSize(off_t size) {
  status_t status = fStream->SetSize(size);
  if (status != B_OK) Note(status);
  return status;
}

status_t WriteLatch::GetSize(off_t* size) const { return fStream->GetSize(size); }
