/*
 * Maps positions in the section to the underlying stream by adding the section's offset, and cuts
 * reads at the section's end.
 */
#include "io/section_stream.h"

ssize_t SectionStream::ReadAt(off_t position, void* buffer, size_t size) {
  if (position < 0) return B_BAD_VALUE;
  if (position >= fSection.length) return 0;
  off_t left = fSection.length - position;
  // In a section of 100 bytes, 50 asked for at 90 become 10.
  if ((off_t)size > left) size = (size_t)left;
  return fStream->ReadAt(fSection.offset + position, buffer, size);
}

ssize_t SectionStream::WriteAt(off_t, const void*, size_t) { return B_NOT_ALLOWED; }

off_t SectionStream::Seek(off_t position, uint32 seekMode) {
  off_t base;
  switch (seekMode) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = fPosition; break;
    case SEEK_END: base = fSection.length; break;
    default: return B_BAD_VALUE;
  }
  off_t target;
  // A refused seek leaves fPosition as it was; a target past the end is accepted, and ReadAt
  // returns 0 there.
  if (__builtin_add_overflow(base, position, &target) || target < 0) return B_BAD_VALUE;
  fPosition = target;
  return target;
}

status_t SectionStream::SetSize(off_t) { return B_NOT_ALLOWED; }

status_t SectionStream::GetSize(off_t* size) const {
  *size = fSection.length;
  return B_OK;
}
