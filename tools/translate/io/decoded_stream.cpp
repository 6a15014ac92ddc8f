/*
 * Serves a picture as a seekable byte stream that is decoded on demand. ReadAt splits a request
 * into pieces of the header and of single rows, and MakeRow brings each row into the one row
 * buffer, decoding forward or rewinding the file as the position demands. The first fault is kept
 * in fProblem, which from then on stops decoding and leaves the buffer black.
 */
#include "io/decoded_stream.h"

#include <ByteOrder.h>
#include <GraphicsDefs.h>
#include <TranslatorFormats.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "io/bitmap_image.h"

// The parameter is empty once moved from, so the later initialisers go through fRows, which is
// declared first and therefore set first. A failed row allocation leaves fRow null for InitCheck
// to report.
DecodedStream::DecodedStream(std::unique_ptr<PictureRows> rows)
    : fRows(std::move(rows)),
      fRow(new (std::nothrow) uint8[(size_t)fRows->Width() * kPixelBytes]),
      fRowSize((uint64)fRows->Width() * kPixelBytes),
      fSize(kStreamHeaderSize + fRowSize * fRows->Height()) {
  static_assert(sizeof(fHeader) == kStreamHeaderSize);
  write_stream_header(fHeader, fRows->Width(), fRows->Height());
}

status_t DecodedStream::InitCheck(ReadProblem* problem) {
  if (fRow) return B_OK;
  return problem->Set(B_NO_MEMORY, "not enough memory for a row of %u pixels", fRows->Width());
}

// After a fault the file is read no more: every row is the black one that stands in.
void DecodedStream::MakeRow(uint64 row) {
  if ((int64)row == fRowHeld) return;
  // The file gives rows only in order, so an earlier row needs a new start.
  if (fProblem.status == B_OK && row < fNextRow) {
    if (status_t status = fRows->Rewind(&fProblem); status != B_OK) StandIn(status);
    fNextRow = 0;
  }
  // Rows skipped over are decoded too, each overwriting the last: going from row 2 to row 5
  // decodes 3, 4 and 5.
  while (fProblem.status == B_OK && fNextRow <= row) {
    if (status_t status = fRows->NextRow(fRow.get(), &fProblem); status != B_OK) StandIn(status);
    fNextRow++;
  }
  fRowHeld = (int64)row;
}

// MakeRow's loop ends on fProblem.status, so a failure that came without a recorded problem is
// given one here. The fill also wipes whatever a half-decoded row left behind.
void DecodedStream::StandIn(status_t status) {
  if (fProblem.status == B_OK) fProblem.Set(status, "the picture could not be read");
  for (uint64 i = 0; i < fRowSize; i++) fRow[i] = i % kPixelBytes == kPixelBytes - 1 ? kOpaque : 0;
}

ssize_t DecodedStream::ReadAt(off_t position, void* buffer, size_t size) {
  if (position < 0) return B_BAD_VALUE;
  if (!fRow) return B_NO_MEMORY;
  uint8* to = static_cast<uint8*>(buffer);
  uint64 at = (uint64)position;
  size_t done = 0;
  // A read that reaches the end returns the shorter count, and one that starts there returns 0.
  while (done < size && at < fSize) {
    const uint8* from;
    uint64 left;
    if (at < kStreamHeaderSize) {
      from = fHeader + at;
      left = kStreamHeaderSize - at;
    } else {
      // With rows of 40 bytes, position 117 is 85 bytes past the header: row 2, offset 5, with 35
      // bytes left in that row.
      uint64 row = (at - kStreamHeaderSize) / fRowSize, offset = (at - kStreamHeaderSize) % fRowSize;
      MakeRow(row);
      from = fRow.get() + offset;
      left = fRowSize - offset;
    }
    size_t take = (size_t)std::min<uint64>(left, size - done);
    memcpy(to + done, from, take);
    done += take;
    at += take;
  }
  return (ssize_t)done;
}

ssize_t DecodedStream::WriteAt(off_t, const void*, size_t) { return B_NOT_ALLOWED; }

off_t DecodedStream::Seek(off_t position, uint32 seekMode) {
  off_t base = seekMode == SEEK_SET ? 0 : seekMode == SEEK_CUR ? fPosition : (off_t)fSize;
  if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END) return B_BAD_VALUE;
  // A position past the end is accepted; reading there gives 0 bytes.
  if (base + position < 0) return B_BAD_VALUE;
  fPosition = base + position;
  return fPosition;
}

status_t DecodedStream::GetSize(off_t* size) const {
  *size = (off_t)fSize;
  return B_OK;
}
