// The EPS writer on arbitrary headers and pixels: it refuses an unusable header with nothing
// written, fails a stream that ends before its last pixel with the file left unfinished, and
// otherwise writes a whole file whose hexadecimal text is the picture's pixels, row by row
// with each row's padding left out, in lines of twelve pixels.
#include <stdio.h>
#include <string.h>

#include <cmath>
#include <string>

#include <DataIO.h>

#include "export/write_eps.h"
#include "fuzz/fuzz_check.h"

namespace {

uint32 big_endian(const unsigned char* bytes) {
  return (uint32)bytes[0] << 24 | (uint32)bytes[1] << 16 | (uint32)bytes[2] << 8 | bytes[3];
}

float big_endian_float(const unsigned char* bytes) {
  uint32 bits = big_endian(bytes);
  float value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

// ceil(high - low) + 1, or -1 where that is no size of a picture.
long long side(float low, float high) {
  double span = std::ceil((double)high - (double)low);
  if (!std::isfinite(span) || span + 1 < 0 || span + 1 > 2147483647.0) return -1;
  return (long long)span + 1;
}

struct Layout {
  bool usable = false;
  long long width = 0, height = 0;
  uint64 rowBytes = 0;
  uint64 needed = 0;  // bytes of the stream up to the last pixel's end
};

Layout layout_of(const unsigned char* data, size_t size) {
  Layout layout;
  if (size < 32) return layout;
  layout.width = side(big_endian_float(data + 4), big_endian_float(data + 12));
  layout.height = side(big_endian_float(data + 8), big_endian_float(data + 16));
  layout.rowBytes = big_endian(data + 20);
  uint32 colors = big_endian(data + 24);
  uint64 dataSize = big_endian(data + 28);
  layout.usable = layout.width >= 0 && layout.height >= 0 && (colors == 8 || colors == 0x2008) &&
                  layout.rowBytes >= 4 * (uint64)layout.width &&
                  dataSize >= layout.rowBytes * (uint64)layout.height;
  layout.needed = 32;
  if (layout.usable && layout.width > 0 && layout.height > 0)
    layout.needed += layout.rowBytes * (uint64)(layout.height - 1) + 4 * (uint64)layout.width;
  return layout;
}

std::string image_text(const unsigned char* data, const Layout& layout) {
  std::string text;
  long long count = 0;
  for (long long y = 0; y < layout.height && layout.width > 0; y++)
    for (long long x = 0; x < layout.width; x++) {
      const unsigned char* pixel = data + 32 + y * layout.rowBytes + 4 * x;
      char digits[7];
      snprintf(digits, sizeof(digits), "%02X%02X%02X", pixel[2], pixel[1], pixel[0]);
      text += digits;
      if (++count % 12 == 0) text += '\n';
    }
  if (count % 12 != 0) text += '\n';
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  BMallocIO destination;
  status_t status = WriteEPS(&source, &destination);
  std::string eps(static_cast<const char*>(destination.Buffer()), destination.BufferLength());
  Layout layout = layout_of(data, size);
  const std::string image = "RorodIzev image\n";
  const std::string trailer = ">\nshowpage\n%%EOF\n";
  if (!layout.usable) {
    FUZZ_CHECK(status == B_ERROR);
    FUZZ_CHECK(eps.empty());
    return 0;
  }
  FUZZ_CHECK(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0) == 0);
  size_t start = eps.find(image);
  FUZZ_CHECK(start != std::string::npos);
  start += image.size();
  if (size < layout.needed) {
    // Ended early: what was written stays, the file is never finished.
    FUZZ_CHECK(status == B_ERROR);
    FUZZ_CHECK(eps.find("showpage", start) == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(status == B_OK);
  FUZZ_CHECK(eps.size() >= start + trailer.size());
  FUZZ_CHECK(eps.compare(eps.size() - trailer.size(), trailer.size(), trailer) == 0);
  FUZZ_CHECK(eps.compare(start, eps.size() - trailer.size() - start, image_text(data, layout)) == 0);
  return 0;
}
