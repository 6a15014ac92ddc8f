// A picture file read a row at a time, so that the host never holds more of a picture than a
// row (an interlaced PNG, whose rows come in seven passes, is put together in a temporary
// file instead). Every row comes as opaque B_RGB32 pixels: blue, green, red, 255.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_PICTURE_ROWS_H
#define ORVENT_TOOLS_TRANSLATE_IO_PICTURE_ROWS_H

#include <SupportDefs.h>

#include "io/read_problem.h"

class PictureRows {
 public:
  virtual ~PictureRows() = default;

  // Reads the header, refusing a file whose header is not sound or that is too short for its
  // picture, with its problem said; then stands at the first row. A fault further on is
  // met by NextRow.
  virtual status_t Open(ReadProblem* problem) = 0;
  // Back to the first row, to read the rows again.
  virtual status_t Rewind(ReadProblem* problem) = 0;
  // The next row, Width() pixels of 4 bytes.
  virtual status_t NextRow(uint8* pixels, ReadProblem* problem) = 0;

  uint32 Width() const { return fWidth; }
  uint32 Height() const { return fHeight; }
  // Dots per inch the file tells, or 0 where it tells none.
  float Resolution() const { return fResolution; }

 protected:
  uint32 fWidth = 0;
  uint32 fHeight = 0;
  float fResolution = 0;
};

#endif
