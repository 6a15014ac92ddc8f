/*
 * Puts bitmap streams together byte by byte, so that tests control each header field. The stream
 * builders fill a StreamHeader, turn it into bytes and append the pixel rows; pixel_at reads back
 * from the unpadded layout.
 */
#include "support/bitmap_stream.h"

#include <string.h>

namespace orvent_test {

namespace {

void put_big_endian(std::string* out, uint32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back((char)((value >> shift) & 0xFF));
}

// Copies the bits; a cast would convert the number instead.
uint32 float_bits(float value) {
  uint32 bits;
  memcpy(&bits, &value, sizeof(bits));
  return bits;
}

StreamHeader picture_header(int width, int height, uint32 rowBytes) {
  StreamHeader header;
  // Bounds include their last pixel: a width of 3 gives right = 2.
  header.right = (float)(width - 1);
  header.bottom = (float)(height - 1);
  header.rowBytes = rowBytes;
  return header;
}

}  // namespace

// The order of the fields is the format: magic at byte 0, the bounds at 4 to 16, rowBytes at 20,
// colors at 24, dataSize at 28.
std::string bitmap_header_bytes(const StreamHeader& header) {
  std::string out;
  put_big_endian(&out, header.magic);
  for (float edge : {header.left, header.top, header.right, header.bottom})
    put_big_endian(&out, float_bits(edge));
  put_big_endian(&out, header.rowBytes);
  put_big_endian(&out, header.colors);
  put_big_endian(&out, header.dataSize);
  return out;
}

std::string bitmap_stream(int width, int height, const std::string& pixels, uint32 colors) {
  StreamHeader header = picture_header(width, height, 4 * (uint32)width);
  header.colors = colors;
  header.dataSize = (uint32)pixels.size();
  return bitmap_header_bytes(header) + pixels;
}

std::string padded_bitmap_stream(int width, int height, const std::string& pixels, uint32 rowBytes,
                                 char padding) {
  StreamHeader header = picture_header(width, height, rowBytes);
  header.dataSize = rowBytes * (uint32)height;
  std::string stream = bitmap_header_bytes(header);
  // Must not exceed rowBytes, or the padding length below wraps round.
  size_t row = 4 * (size_t)width;
  for (int y = 0; y < height; y++)
    stream += pixels.substr(y * row, row) + std::string(rowBytes - row, padding);
  return stream;
}

std::string pixel_at(const std::string& stream, int width, int x, int y) {
  // With width 3, pixel (1, 2) starts at 32 + 4 * (2 * 3 + 1) = 60.
  return stream.substr(32 + 4 * ((size_t)y * width + x), 4);
}

}  // namespace orvent_test
