// The pixels of a bitmap stream in picture order: the rows of 4-byte pixels one after the
// other, the padding that ends a row (rowBytes beyond width x 4) passed over, and nothing
// read beyond the last pixel.
#ifndef ORVENT_EXPORT_PIXEL_ROWS_H
#define ORVENT_EXPORT_PIXEL_ROWS_H

#include <DataIO.h>

class PixelRows {
 public:
  // The source stands at the first pixel; rowBytes is at least 4 x width.
  PixelRows(BPositionIO* source, uint32 width, uint32 height, uint32 rowBytes);

  // Fills `pixels` with up to `count` pixels (4 bytes each) and answers how many, fewer than
  // `count` only once the last pixel is in, 0 after it. A failure answers a negative status:
  // the stream's own when a read fails, B_ERROR when the stream ends before the last pixel.
  ssize_t Next(uint8* pixels, size_t count);
  // Whether the failure was the end of the stream rather than a failed read.
  bool EndedEarly() const { return fEndedEarly; }
  // Says on standard error, in one line, which of the two the failure was.
  void ReportFailure() const;

 private:
  ssize_t ReadWhole(uint8* buffer, size_t size);
  status_t SkipPadding();

  BPositionIO* fSource;
  uint64 fRowPixels;
  uint64 fPadding;
  uint64 fRowsLeft;
  uint64 fLeftInRow;
  bool fEndedEarly = false;
};

#endif
