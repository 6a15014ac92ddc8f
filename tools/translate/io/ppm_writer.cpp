/*
 * Sends a picture to a BDataIO as a short text header and then rows of three samples a pixel. Rows
 * are converted one at a time in a single buffer, so memory grows with the width and not with the
 * height. The first write that fails ends the work, and its status goes back to the caller.
 */
#include "io/ppm_writer.h"

#include <stdio.h>
#include <stdlib.h>

#include "io/bitmap_image.h"

namespace {

constexpr char kFormat[] = "PPM";
constexpr unsigned kSamples = 3;
constexpr size_t kHeaderSize = 64;  // "P6\n" and two numbers below 2^24

status_t write_all(BDataIO* destination, const void* bytes, size_t size, ReadProblem* problem) {
  ssize_t written = destination->Write(bytes, size);
  // A short write counts as a failure too: it has no status of its own, so B_IO_ERROR stands for
  // it.
  if (written == (ssize_t)size) return B_OK;
  return problem->Set(written < 0 ? (status_t)written : B_IO_ERROR,
                      "%s: the file could not be written", kFormat);
}

// Blue, green, red, alpha to red, green, blue.
void fill_row(const uint8* pixel, uint32 width, bool alpha, uint8* row) {
  for (uint32 x = 0; x < width; x++, pixel += kPixelBytes, row += kSamples) {
    uint8 opacity = alpha ? pixel[3] : kOpaque;
    // The index runs backwards: c = 0 takes byte 2, red, and c = 2 takes byte 0, blue.
    for (unsigned c = 0; c < kSamples; c++) row[c] = over_white(pixel[2 - c], opacity);
  }
}

}  // namespace

status_t write_ppm(const StreamPicture& picture, BDataIO* destination, ReadProblem* problem) {
  char header[kHeaderSize];
  int length = snprintf(header, sizeof(header), "P6\n%u %u\n255\n", picture.width, picture.height);
  if (status_t status = write_all(destination, header, (size_t)length, problem); status != B_OK)
    return status;
  size_t rowSize = (size_t)picture.width * kSamples;
  uint8* row = static_cast<uint8*>(malloc(rowSize));
  if (row == nullptr) return problem->Set(B_NO_MEMORY, "%s: not enough memory", kFormat);
  status_t status = B_OK;
  for (uint32 y = 0; y < picture.height && status == B_OK; y++) {
    // Rows start rowBytes apart, which may be more than the pixels fill; the cast keeps the
    // product from wrapping at 32 bits.
    fill_row(picture.pixels + (size_t)y * picture.rowBytes, picture.width, picture.alpha, row);
    status = write_all(destination, row, rowSize, problem);
  }
  free(row);
  return status;
}
