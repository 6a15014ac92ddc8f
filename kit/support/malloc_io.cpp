/*
 * Two seekable byte stores with the same positional calls: one owns a heap block and grows it on
 * demand, the other works inside memory its caller supplies. Both check the position and the room
 * first, then leave the copying to the shared helpers. ReadAt and WriteAt take an explicit
 * position and do not move the stored one; Seek does. The length marks where the data ends and the
 * capacity how much the block can hold, so a write past the length but within the capacity needs
 * no new memory.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <DataIO.h>

namespace {

// Where a Seek lands, or a negative status for a mode it does not know or a position before 0.
off_t seek_target(off_t current, off_t end, off_t offset, uint32 mode) {
  off_t base;
  switch (mode) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = current; break;
    case SEEK_END: base = end; break;
    default: return B_BAD_VALUE;
  }
  off_t target;
  // The checked addition turns a huge offset into an error instead of a wrapped position. With an
  // end of 10, SEEK_END and -3 land on 7, and -11 is refused; a target past the end is accepted.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return B_BAD_VALUE;
  return target;
}

// Copies out what lies at the position, up to the end of the data.
ssize_t read_bytes(const uint8* data, size_t length, off_t position, void* buffer, size_t size) {
  if (position < 0) return B_BAD_VALUE;
  // Reading at or past the end yields 0 bytes, not an error, and this keeps the subtraction below
  // from wrapping. With 10 bytes, a read of 5 at 8 gives 2.
  if ((uint64)position >= length) return 0;
  size_t available = length - (size_t)position;
  if (size > available) size = available;
  if (size > (size_t)SSIZE_MAX) size = SSIZE_MAX;
  memcpy(buffer, data + position, size);
  return (ssize_t)size;
}

// Puts bytes at the position, which the room behind it already holds; the gap between the old
// end and the write becomes zeros, not what stood there before a shrink.
ssize_t place_bytes(uint8* data, size_t* length, size_t position, const void* buffer,
                    size_t size) {
  if (position > *length) memset(data + *length, 0, position - *length);
  memcpy(data + position, buffer, size);
  // Overwriting inside the data keeps the length; 2 bytes at 6 in data of length 4 make it 8.
  if (position + size > *length) *length = position + size;
  return (ssize_t)size;
}

}  // namespace

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO() { free(fData); }

status_t BMallocIO::Reserve(size_t size) {
  if (size <= fCapacity) return B_OK;
  // Grow geometrically, so that a long run of small writes stays linear, in whole blocks.
  size_t capacity = fCapacity > SIZE_MAX / 2 ? SIZE_MAX : fCapacity * 2;
  if (capacity < size) capacity = size;
  // With a capacity and a block size of 256, a need of 600 beats the doubled 512 and is rounded up
  // to 768. Where rounding would overflow, the size stays unrounded.
  size_t rest = capacity % fBlockSize;
  if (rest != 0 && capacity <= SIZE_MAX - (fBlockSize - rest)) capacity += fBlockSize - rest;
  uint8* data = static_cast<uint8*>(realloc(fData, capacity));
  // A failed realloc leaves the old block allocated, so the data and capacity must stay untouched
  // here.
  if (data == nullptr) return B_NO_MEMORY;
  fData = data;
  fCapacity = capacity;
  return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size) {
  return read_bytes(fData, fLength, position, buffer, size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size) {
  if (position < 0) return B_BAD_VALUE;
  // Returning before Reserve means an empty write past the end neither allocates nor lengthens the
  // data.
  if (size == 0) return 0;
  if (size > (size_t)SSIZE_MAX) size = SSIZE_MAX;
  size_t end;
  if (__builtin_add_overflow((size_t)position, size, &end)) return B_NO_MEMORY;
  if (status_t status = Reserve(end); status != B_OK) return status;
  return place_bytes(fData, &fLength, (size_t)position, buffer, size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode) {
  off_t target = seek_target(fPosition, (off_t)fLength, position, seekMode);
  if (target >= 0) fPosition = target;
  return target;
}

off_t BMallocIO::Position() const { return fPosition; }

status_t BMallocIO::SetSize(off_t size) {
  if (size < 0) return B_BAD_VALUE;
  if ((uint64)size > SIZE_MAX) return B_NO_MEMORY;
  // Only size 0 gives the block back; any other shrink keeps the capacity for later growth.
  if (size == 0) {
    free(fData);
    fData = nullptr;
    fLength = fCapacity = 0;
    return B_OK;
  }
  if (status_t status = Reserve((size_t)size); status != B_OK) return status;
  if ((size_t)size > fLength) memset(fData + fLength, 0, (size_t)size - fLength);
  fLength = (size_t)size;
  return B_OK;
}

// Reserve divides by the block size, so 0 becomes 1, which means no rounding.
void BMallocIO::SetBlockSize(size_t blockSize) { fBlockSize = blockSize == 0 ? 1 : blockSize; }

// The pointer lasts only until a write or SetSize reallocates or frees the block.
const void* BMallocIO::Buffer() const { return fData; }

size_t BMallocIO::BufferLength() const { return fLength; }

// The const is cast away only to share the field; fReadOnly makes WriteAt and SetSize refuse
// before they touch the memory.
BMemoryIO::BMemoryIO(const void* data, size_t length)
    : fData(static_cast<uint8*>(const_cast<void*>(data))),
      fLength(length),
      fCapacity(length),
      fReadOnly(true) {}

BMemoryIO::BMemoryIO(void* data, size_t length)
    : fData(static_cast<uint8*>(data)), fLength(length), fCapacity(length), fReadOnly(false) {}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size) {
  return read_bytes(fData, fLength, position, buffer, size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size) {
  if (fReadOnly) return B_NOT_ALLOWED;
  if (position < 0) return B_BAD_VALUE;
  if ((uint64)position >= fCapacity) return 0;
  size_t room = fCapacity - (size_t)position;
  // A write that does not fit is cut short: with a capacity of 16, 10 bytes at 12 store 4.
  if (size > room) size = room;
  if (size == 0) return 0;
  return place_bytes(fData, &fLength, (size_t)position, buffer, size);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode) {
  off_t target = seek_target(fPosition, (off_t)fLength, position, seekMode);
  if (target >= 0) fPosition = target;
  return target;
}

off_t BMemoryIO::Position() const { return fPosition; }

status_t BMemoryIO::SetSize(off_t size) {
  if (fReadOnly) return B_NOT_ALLOWED;
  if (size < 0 || (uint64)size > fCapacity) return B_BAD_VALUE;
  if ((size_t)size > fLength) memset(fData + fLength, 0, (size_t)size - fLength);
  fLength = (size_t)size;
  return B_OK;
}
