#include "write_latch.h"

ssize_t WriteLatch::Note(ssize_t result, size_t size) {
  if (fFirstError == B_OK) {
    if (result < 0)
      fFirstError = (status_t)result;
    else if ((size_t)result < size)
      fFirstError = B_IO_ERROR;
  }
  return result;
}

ssize_t WriteLatch::Read(void* buffer, size_t size) { return fStream->Read(buffer, size); }

ssize_t WriteLatch::Write(const void* buffer, size_t size) {
  return Note(fStream->Write(buffer, size), size);
}

ssize_t WriteLatch::ReadAt(off_t position, void* buffer, size_t size) {
  return fStream->ReadAt(position, buffer, size);
}

ssize_t WriteLatch::WriteAt(off_t position, const void* buffer, size_t size) {
  return Note(fStream->WriteAt(position, buffer, size), size);
}

off_t WriteLatch::Seek(off_t position, uint32 seekMode) {
  return fStream->Seek(position, seekMode);
}

off_t WriteLatch::Position() const { return fStream->Position(); }

// Not latched: a device such as /dev/full takes no size, and the writes still tell.
status_t WriteLatch::SetSize(off_t size) { return fStream->SetSize(size); }

status_t WriteLatch::GetSize(off_t* size) const { return fStream->GetSize(size); }
