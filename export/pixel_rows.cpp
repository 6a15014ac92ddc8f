#include "export/pixel_rows.h"

#include <stdio.h>

#include <algorithm>

namespace {

constexpr size_t kPaddingChunk = 4096;

}  // namespace

PixelRows::PixelRows(BPositionIO* source, uint32 width, uint32 height, uint32 rowBytes)
    : fSource(source),
      fRowPixels(width),
      fPadding(rowBytes - 4 * (uint64)width),
      fRowsLeft(width == 0 ? 0 : height) {
  // Rows without padding are one run of pixels, read in blocks that need not stop at a row's end.
  if (fPadding == 0 && fRowsLeft > 0) {
    fRowPixels *= fRowsLeft;
    fRowsLeft = 1;
  }
  fLeftInRow = fRowPixels;
}

ssize_t PixelRows::Next(uint8* pixels, size_t count) {
  size_t filled = 0;
  while (filled < count && fRowsLeft > 0) {
    if (fLeftInRow == 0) {
      if (status_t status = SkipPadding(); status != B_OK) return status;
      fLeftInRow = fRowPixels;
    }
    size_t take = (size_t)std::min<uint64>(count - filled, fLeftInRow);
    if (ssize_t result = ReadWhole(pixels + 4 * filled, 4 * take); result < 0) return result;
    filled += take;
    fLeftInRow -= take;
    if (fLeftInRow == 0) fRowsLeft--;
  }
  return (ssize_t)filled;
}

// Reads until all `size` bytes are in: a stream may hand them over in smaller pieces.
ssize_t PixelRows::ReadWhole(uint8* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = fSource->Read(buffer + done, size - done);
    if (n < 0) return n;
    if (n == 0) {
      fEndedEarly = true;
      return B_ERROR;
    }
    done += (size_t)n;
  }
  return (ssize_t)done;
}

// Read rather than sought over: a seek would drop a buffered stream's read-ahead at every row.
status_t PixelRows::SkipPadding() {
  uint8 scratch[kPaddingChunk];
  for (uint64 left = fPadding; left > 0;) {
    size_t size = (size_t)std::min<uint64>(left, sizeof(scratch));
    if (ssize_t result = ReadWhole(scratch, size); result < 0) return (status_t)result;
    left -= size;
  }
  return B_OK;
}

void PixelRows::ReportFailure() const {
  fputs(fEndedEarly ? "Orvent: Bitmap stream ends before its last pixel\n"
                    : "Orvent: Couldn't read pixels from inStream\n",
        stderr);
}
