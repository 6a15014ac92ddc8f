/*
 * Turns a bitmap stream in memory into a StreamPicture. The header is copied out, swapped to host
 * order and checked, and the picture is filled in only when all checks have passed. Its pixels
 * point into the caller's stream, which must therefore outlive it.
 */
#include "io/stream_picture.h"

#include <ByteOrder.h>
#include <GraphicsDefs.h>
#include <TranslatorFormats.h>
#include <math.h>
#include <string.h>

#include "io/bitmap_image.h"

namespace {

constexpr char kFormat[] = "bitmap stream";

void header_from_stream(TranslatorBitmap* header) {
  swap_data(B_INT32_TYPE, &header->magic, sizeof(header->magic), B_SWAP_BENDIAN_TO_HOST);
  swap_data(B_RECT_TYPE, &header->bounds, sizeof(header->bounds), B_SWAP_BENDIAN_TO_HOST);
  swap_data(B_INT32_TYPE, &header->rowBytes, sizeof(header->rowBytes), B_SWAP_BENDIAN_TO_HOST);
  swap_data(B_INT32_TYPE, &header->colors, sizeof(header->colors), B_SWAP_BENDIAN_TO_HOST);
  swap_data(B_INT32_TYPE, &header->dataSize, sizeof(header->dataSize), B_SWAP_BENDIAN_TO_HOST);
}

// As the EPS writer counts: ceil(far - near) + 1, but only where that is a real size.
bool side_of(float nearEdge, float farEdge, uint64* side) {
  // Bounds name the first and last pixel, so 0 to 99 gives 99 + 1 = 100.
  double extent = ceil((double)farEdge - (double)nearEdge) + 1;
  // NaN and infinity must be refused before the cast, which is undefined for them.
  if (!isfinite(extent) || extent < 1 || extent > (double)kLargestSide) return false;
  *side = (uint64)extent;
  return true;
}

}  // namespace

status_t read_stream_picture(const uint8* stream, size_t size, StreamPicture* picture,
                             ReadProblem* problem) {
  TranslatorBitmap header;
  if (size < sizeof(header))
    return problem->Set(B_BAD_DATA, "%s: the header is not whole", kFormat);
  // Copied, since the stream need not be aligned for the struct and the swap must not alter the
  // caller's bytes.
  memcpy(&header, stream, sizeof(header));
  header_from_stream(&header);
  if (header.magic != B_TRANSLATOR_BITMAP)
    return problem->Set(B_BAD_DATA, "%s: the data is not a bitmap stream", kFormat);
  if (header.colors != B_RGB32 && header.colors != B_RGBA32)
    return problem->Set(B_BAD_DATA, "%s: colour space 0x%x is neither B_RGB32 nor B_RGBA32",
                        kFormat, (unsigned)header.colors);
  uint64 width, height;
  if (!side_of(header.bounds.left, header.bounds.right, &width) ||
      !side_of(header.bounds.top, header.bounds.bottom, &height))
    return problem->Set(B_BAD_DATA, "%s: the bounds are not a picture's", kFormat);
  if (!check_picture_size(kFormat, width, height, problem)) return problem->status;
  uint64 rowBytes = header.rowBytes, rowSize = width * kPixelBytes;
  // The last row needs its pixels but not its padding: 10 x 3 pixels of 4 bytes with rowBytes 48
  // need 48 * 2 + 40 = 136. The height is at least 1 here, so height - 1 cannot wrap.
  uint64 needed = rowBytes * (height - 1) + rowSize;
  // The subtraction cannot wrap, because a size below the header's was refused at the start.
  if (rowBytes < rowSize || needed > header.dataSize || needed > size - sizeof(header))
    return problem->Set(B_BAD_DATA, "%s: the pixels of %llu x %llu are not all there", kFormat,
                        (unsigned long long)width, (unsigned long long)height);
  picture->width = (uint32)width;
  picture->height = (uint32)height;
  picture->rowBytes = header.rowBytes;
  picture->alpha = header.colors == B_RGBA32;
  picture->pixels = stream + sizeof(header);
  return B_OK;
}
