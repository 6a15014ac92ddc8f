/*
 * Puts one buffer in front of a positioned stream. The buffer either mirrors bytes read from the
 * stream or holds written bytes still to be sent, and fDirty tells which; fBufferStart and
 * fBufferLength give the stretch it covers. The caller's position lives in fPosition and is passed
 * to the stream's Seek on destruction. Reading, positioned access and resizing flush pending
 * writes first, so that they work on current data.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <BufferIO.h>

BBufferIO::BBufferIO(BPositionIO* stream, size_t bufferSize, bool ownsStream)
    : fStream(stream), fOwnsStream(ownsStream) {
  fBuffer = bufferSize > 0 ? static_cast<uint8*>(malloc(bufferSize)) : nullptr;
  // Without a buffer every call goes straight to the stream.
  fBufferSize = fBuffer != nullptr ? bufferSize : 0;
  // Starts where the stream stands; a negative position, which reports an error, counts as 0.
  off_t position = stream != nullptr ? stream->Position() : 0;
  fPosition = position > 0 ? position : 0;
}

// The result of this flush is not reported; a caller who needs it calls Flush beforehand.
BBufferIO::~BBufferIO() {
  Flush();
  if (fStream != nullptr) {
    fStream->Seek(fPosition, SEEK_SET);
    if (fOwnsStream) delete fStream;
  }
  free(fBuffer);
}

status_t BBufferIO::InitCheck() const {
  if (fStream == nullptr) return B_NO_INIT;
  return B_OK;
}

// Short writes are continued. On failure the buffer stays dirty as a whole, so a later Flush
// writes it again from its start to the same place.
status_t BBufferIO::Flush() {
  if (!fDirty) return B_OK;
  size_t done = 0;
  while (done < fBufferLength) {
    ssize_t n = fStream->WriteAt(fBufferStart + (off_t)done, fBuffer + done, fBufferLength - done);
    if (n <= 0) return n < 0 ? (status_t)n : B_IO_ERROR;
    done += (size_t)n;
  }
  fDirty = false;  // the buffer now mirrors the stream and serves reads
  return B_OK;
}

// Dirty bytes exist nowhere else yet, so they are kept.
void BBufferIO::DropReadCache() {
  if (!fDirty) fBufferLength = 0;
}

// Takes what the buffer covers, then refills it or, for a remainder at least as large as the
// buffer, reads straight into the caller's memory. With a buffer of 8, reading 3 bytes fetches up
// to 8; a following read of 10 copies 5 and refills for the other 5.
ssize_t BBufferIO::Read(void* buffer, size_t size) {
  if (fStream == nullptr) return B_NO_INIT;
  if (status_t status = Flush(); status != B_OK) return status;
  uint8* out = static_cast<uint8*>(buffer);
  size_t done = 0;
  while (done < size) {
    off_t cacheEnd = fBufferStart + (off_t)fBufferLength;
    if (fPosition >= fBufferStart && fPosition < cacheEnd) {
      size_t n = (size_t)(cacheEnd - fPosition);
      if (n > size - done) n = size - done;
      memcpy(out + done, fBuffer + (fPosition - fBufferStart), n);
      done += n;
      fPosition += (off_t)n;
      continue;
    }
    size_t remaining = size - done;
    ssize_t n;
    if (remaining >= fBufferSize) {
      n = fStream->ReadAt(fPosition, out + done, remaining);
      if (n > 0) {
        done += (size_t)n;
        fPosition += n;
      }
    } else {
      n = fStream->ReadAt(fPosition, fBuffer, fBufferSize);
      fBufferStart = fPosition;
      // A failed or empty read leaves length 0, so old bytes cannot pass for those at the new
      // start.
      fBufferLength = n > 0 ? (size_t)n : 0;
    }
    // Bytes already delivered win over the error: the caller gets a short count.
    if (n < 0) return done > 0 ? (ssize_t)done : n;
    if (n == 0) break;
  }
  return (ssize_t)done;
}

ssize_t BBufferIO::Write(const void* buffer, size_t size) {
  if (fStream == nullptr) return B_NO_INIT;
  if (size == 0) return 0;
  // The count returned must fit in ssize_t.
  if (size > (size_t)SSIZE_MAX) size = SSIZE_MAX;
  if (fDirty) {
    // A write joins pending bytes only if it leaves no gap and fits. With a buffer of 8 and 4
    // bytes pending from 0, 3 bytes at 4 make 7; 2 more at 7 would need 9, so the 7 are flushed
    // first.
    bool joins = fPosition >= fBufferStart && fPosition <= fBufferStart + (off_t)fBufferLength;
    if (joins && (size_t)(fPosition - fBufferStart) + size <= fBufferSize) {
      size_t offset = (size_t)(fPosition - fBufferStart);
      memcpy(fBuffer + offset, buffer, size);
      if (offset + size > fBufferLength) fBufferLength = offset + size;
      fPosition += (off_t)size;
      return (ssize_t)size;
    }
    if (status_t status = Flush(); status != B_OK) return status;
  }
  // The buffer is clean here, but what it mirrors may be about to change in the stream.
  fBufferLength = 0;
  if (size >= fBufferSize) {
    ssize_t n = fStream->WriteAt(fPosition, buffer, size);
    if (n > 0) fPosition += n;
    return n;
  }
  memcpy(fBuffer, buffer, size);
  fBufferStart = fPosition;
  fBufferLength = size;
  fDirty = true;
  fPosition += (off_t)size;
  return (ssize_t)size;
}

ssize_t BBufferIO::ReadAt(off_t position, void* buffer, size_t size) {
  if (fStream == nullptr) return B_NO_INIT;
  if (status_t status = Flush(); status != B_OK) return status;
  return fStream->ReadAt(position, buffer, size);
}

ssize_t BBufferIO::WriteAt(off_t position, const void* buffer, size_t size) {
  if (fStream == nullptr) return B_NO_INIT;
  if (status_t status = Flush(); status != B_OK) return status;
  // The flush above left the buffer clean, so this always empties it; the write may change bytes
  // it held.
  DropReadCache();
  return fStream->WriteAt(position, buffer, size);
}

// Moves fPosition alone and keeps the buffer. A target beyond the end is accepted; a negative or
// overflowing one is refused and the position stays.
off_t BBufferIO::Seek(off_t position, uint32 seekMode) {
  if (fStream == nullptr) return B_NO_INIT;
  off_t base;
  switch (seekMode) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = fPosition; break;
    case SEEK_END: {
      off_t size;
      if (status_t status = GetSize(&size); status != B_OK) return status;
      base = size;
      break;
    }
    default: return B_BAD_VALUE;
  }
  off_t target;
  if (__builtin_add_overflow(base, position, &target) || target < 0) return B_BAD_VALUE;
  fPosition = target;
  return target;
}

off_t BBufferIO::Position() const { return fPosition; }

status_t BBufferIO::SetSize(off_t size) {
  if (fStream == nullptr) return B_NO_INIT;
  if (status_t status = Flush(); status != B_OK) return status;
  status_t status = fStream->SetSize(size);
  // Bytes cut off the stream must not be served from the buffer: with 50 bytes from 100, a new
  // size of 120 keeps 20 and a size of 80 keeps none.
  if (status == B_OK && fBufferStart + (off_t)fBufferLength > size)
    fBufferLength = size > fBufferStart ? (size_t)(size - fBufferStart) : 0;
  return status;
}

// Pending bytes past the stream's end count: a stream of 10 with bytes 8 to 13 pending reports 14.
status_t BBufferIO::GetSize(off_t* size) const {
  if (fStream == nullptr) return B_NO_INIT;
  off_t streamSize;
  if (status_t status = fStream->GetSize(&streamSize); status != B_OK) return status;
  off_t bufferEnd = fBufferStart + (off_t)fBufferLength;
  *size = fDirty && bufferEnd > streamSize ? bufferEnd : streamSize;
  return B_OK;
}
