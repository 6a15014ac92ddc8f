/*
 * Keeps a whole picture in one block laid out as a translator bitmap stream, a big-endian header
 * with the pixels right behind it. read_whole_picture opens a source of rows, allocates for the
 * size it gives and has each row written straight into its place. Allocate sets no limits itself,
 * so sizes have to be within those of check_picture_size before they reach it.
 */
#include "io/bitmap_image.h"

#include <ByteOrder.h>
#include <GraphicsDefs.h>
#include <TranslatorFormats.h>
#include <stdlib.h>
#include <string.h>

// The bounds include their last pixel, so a width of 640 gives a right edge of 639. Rows follow
// each other without padding: 640 pixels of four bytes make 2560 bytes a row.
void write_stream_header(uint8* to, uint32 width, uint32 height) {
  TranslatorBitmap header;
  header.magic = B_TRANSLATOR_BITMAP;
  header.bounds = BRect(0, 0, (float)width - 1, (float)height - 1);
  header.rowBytes = width * kPixelBytes;
  header.colors = B_RGB32;
  header.dataSize = width * height * kPixelBytes;
  // The swaps work in place, so they come after every field has been worked out in host order.
  swap_data(B_INT32_TYPE, &header.magic, sizeof(header.magic), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_RECT_TYPE, &header.bounds, sizeof(header.bounds), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.rowBytes, sizeof(header.rowBytes), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.colors, sizeof(header.colors), B_SWAP_HOST_TO_BENDIAN);
  swap_data(B_INT32_TYPE, &header.dataSize, sizeof(header.dataSize), B_SWAP_HOST_TO_BENDIAN);
  memcpy(to, &header, sizeof(header));
}

// The sides come in as 64 bits, so a size can be judged before it is narrowed to the 32 bits that
// Allocate takes.
bool check_picture_size(const char* format, uint64 width, uint64 height, ReadProblem* problem) {
  if (width == 0 || height == 0) {
    problem->Set(B_BAD_DATA, "%s picture of %llu x %llu pixels has nothing in it", format,
                 (unsigned long long)width, (unsigned long long)height);
    return false;
  }
  // Each side is below 2^24, so the product cannot overflow.
  if (width > kLargestSide || height > kLargestSide || width * height > kLargestArea) {
    problem->Set(B_BAD_DATA, "%s picture of %llu x %llu pixels is larger than translate takes",
                 format, (unsigned long long)width, (unsigned long long)height);
    return false;
  }
  return true;
}

BitmapImage::~BitmapImage() { free(fData); }

status_t BitmapImage::Allocate(uint32 width, uint32 height, ReadProblem* problem) {
  // Widened to size_t before the first multiplication, so the product is not cut to 32 bits.
  size_t pixels = (size_t)width * height * kPixelBytes;
  uint8* data = static_cast<uint8*>(malloc(kStreamHeaderSize + pixels));
  if (data == nullptr)
    return problem->Set(B_NO_MEMORY, "not enough memory for a picture of %u x %u pixels", width,
                        height);
  // The old block goes only once the new one is there, so a failed allocation leaves the earlier
  // picture and its size intact.
  free(fData);
  fData = data;
  fSize = kStreamHeaderSize + pixels;
  fWidth = width;
  fHeight = height;
  write_stream_header(fData, width, height);
  uint8* pixel = fData + kStreamHeaderSize;
  memset(pixel, 0, pixels);
  // Sets the last byte of each pixel, at 3, 7, 11 and so on, which is alpha in B_RGB32; the
  // picture starts out opaque black.
  for (size_t i = kPixelBytes - 1; i < pixels; i += kPixelBytes) pixel[i] = kOpaque;
  return B_OK;
}

// When a row fails, the image keeps the rows read so far, so only the status tells whether it is
// complete.
status_t read_whole_picture(PictureRows* rows, BitmapImage* image, ReadProblem* problem) {
  if (status_t status = rows->Open(problem); status != B_OK) return status;
  if (status_t status = image->Allocate(rows->Width(), rows->Height(), problem); status != B_OK)
    return status;
  for (uint32 y = 0; y < rows->Height(); y++)
    if (status_t status = rows->NextRow(image->Row(y), problem); status != B_OK) return status;
  return B_OK;
}
