// A picture decoded whole by one of the host's readers, held as the bitmap stream that the
// add-on reads: the 32-byte big-endian header and B_RGB32 pixels (blue, green, red, alpha)
// behind it. The host itself hands the add-on a picture a row at a time (io/decoded_stream.h);
// a whole picture in memory is what the fuzz targets check the readers by. The limits and
// the header serve both.
#ifndef ORVENT_TOOLS_TRANSLATE_IO_BITMAP_IMAGE_H
#define ORVENT_TOOLS_TRANSLATE_IO_BITMAP_IMAGE_H

#include <SupportDefs.h>

#include "io/picture_rows.h"
#include "io/read_problem.h"

// Sides and areas beyond these are refused before anything is allocated: a side stays exact
// as the header's float, the pixels fit the header's 32-bit size with room to spare, and no
// file can make the host ask for more than 1 GiB.
constexpr uint64 kLargestSide = 1u << 24;
constexpr uint64 kLargestArea = 1u << 28;
constexpr size_t kStreamHeaderSize = 32;
constexpr size_t kPixelBytes = 4;
constexpr uint8 kOpaque = 0xFF;

// A sample of a pixel with this alpha, laid over white paper.
inline uint8 over_white(uint8 value, uint8 alpha) {
  constexpr unsigned kWhite = 0xFF;
  return (uint8)(((unsigned)value * alpha + kWhite * (255u - alpha) + 127u) / 255u);
}

// False, with the problem recorded, for a size no reader accepts: nothing, or too large.
bool check_picture_size(const char* format, uint64 width, uint64 height, ReadProblem* problem);

// The 32-byte big-endian header of an opaque width x height B_RGB32 stream without padding.
void write_stream_header(uint8* to, uint32 width, uint32 height);

class BitmapImage {
 public:
  BitmapImage() = default;
  ~BitmapImage();
  BitmapImage(const BitmapImage&) = delete;
  BitmapImage& operator=(const BitmapImage&) = delete;

  // Room for a width x height picture, its header written and every pixel opaque black.
  // The size must have passed check_picture_size.
  status_t Allocate(uint32 width, uint32 height, ReadProblem* problem);

  uint32 Width() const { return fWidth; }
  uint32 Height() const { return fHeight; }
  uint8* Row(uint32 y) { return fData + kStreamHeaderSize + (size_t)y * fWidth * kPixelBytes; }
  const uint8* Stream() const { return fData; }
  size_t StreamSize() const { return fSize; }

 private:
  uint8* fData = nullptr;
  size_t fSize = 0;
  uint32 fWidth = 0;
  uint32 fHeight = 0;
};


// The whole picture of a file, opened and read row by row into memory: what the fuzz targets
// check the readers by.
status_t read_whole_picture(PictureRows* rows, BitmapImage* image, ReadProblem* problem);

#endif
