#include "export/write_eps.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <array>
#include <cmath>

#include "translator/bitmap_header.h"
#include "translator/identity.h"

namespace {

constexpr size_t kBlockBytes = 192;  // 48 pixels
constexpr int kPixelsPerLine = 12;
constexpr size_t kBlockTextBytes = 48 * 6 + 48 / kPixelsPerLine;  // 292

// The image operator's dictionary and the lines around it, written as they stand.
constexpr const char* kPrologueHead[] = {
    "%!PS-Adobe-2.0 EPSF-2.0\n",
};
constexpr const char* kPrologueComments[] = {
    "%%Pages: 1\n",
    "%%EndComments\n",
    "%%EndProlog\n",
};
constexpr const char* kDictionaryHead[] = {
    "/RorodIzev 8 dict def\n",
    "RorodIzev begin\n",
    "    /ImageType 1 def\n",
};
constexpr const char* kDictionaryTail[] = {
    "    /BitsPerComponent 8 def\n",
    "    /ImageMatrix [1 0 0 -1 0 0] def\n",
    "    /DataSource currentfile /ASCIIHexDecode filter def\n",
    "    /MultipleDataSources false def\n",
    "    /Decode [ 0 1 0 1 0 1 ] def\n",
    "end\n",
    "/DeviceRGB setcolorspace\n",
    "RorodIzev image\n",
};
constexpr const char* kTrailer[] = {
    "\nshowpage\n",
    "%%EOF\n",
};

// Two uppercase hexadecimal digits for every byte value, as "%02X" writes them.
constexpr std::array<std::array<char, 2>, 256> make_hex_table() {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> table{};
  for (int value = 0; value < 256; value++) table[value] = {digits[value >> 4], digits[value & 15]};
  return table;
}
constexpr auto kHex = make_hex_table();

void write_text(BPositionIO* destination, const char* text) {
  destination->Write(text, strlen(text));
}

template <size_t N>
void write_texts(BPositionIO* destination, const char* const (&texts)[N]) {
  for (const char* text : texts) write_text(destination, text);
}

void write_format(BPositionIO* destination, const char* format, auto... arguments) {
  char line[256];
  int length = snprintf(line, sizeof(line), format, arguments...);
  if (length > 0) destination->Write(line, (size_t)length);
}

// ceil(high - low) + 1 in double precision, or -1 when that is not a size an int32 holds.
int32 picture_side(float low, float high) {
  double span = std::ceil((double)high - (double)low);
  if (!std::isfinite(span) || span + 1 < 0 || span + 1 > (double)INT32_MAX) return -1;
  return (int32)span + 1;
}

// One block of pixels as lines of twelve, red, green and blue in hex; answers its length.
size_t block_text(const uint8* pixels, size_t count, char* text) {
  char* at = text;
  for (size_t k = 0; k < count; k++) {
    const uint8* pixel = pixels + 4 * k;
    for (int channel : {2, 1, 0}) {
      *at++ = kHex[pixel[channel]][0];
      *at++ = kHex[pixel[channel]][1];
    }
    if ((k + 1) % kPixelsPerLine == 0 && k + 1 < count) *at++ = '\n';
  }
  if (count > 0) *at++ = '\n';
  return (size_t)(at - text);
}

void write_image_data(BPositionIO* source, BPositionIO* destination, uint32 dataSize) {
  uint8 block[kBlockBytes];
  char text[kBlockTextBytes + 1];
  uint32 reads = dataSize / kBlockBytes + 1;
  for (uint32 i = 0; i < reads; i++) {
    ssize_t n = source->Read(block, sizeof(block));
    // The end of the stream: the reads still due would bring nothing either, and a header
    // that claims gigabytes would otherwise cost millions of them.
    if (n == 0) break;
    if (n < 4) continue;
    size_t length = block_text(block, (size_t)n / 4, text);
    destination->Write(text, length);
  }
}

}  // namespace

status_t WriteEPS(BPositionIO* source, BPositionIO* destination) {
  TranslatorBitmap header;
  source->Seek(0, SEEK_SET);
  if (source->Read(&header, sizeof(header)) != (ssize_t)sizeof(header)) {
    fprintf(stderr, "Orvent: Couldn't read header from inStream\n");
    return B_ERROR;
  }
  bitmap_header_from_stream(&header);
  int32 width = picture_side(header.bounds.left, header.bounds.right);
  int32 height = picture_side(header.bounds.top, header.bounds.bottom);
  if (width < 0 || height < 0) {
    fprintf(stderr, "Orvent: Bitmap bounds give no usable picture size\n");
    return B_ERROR;
  }
  if (header.colors != B_RGB32 && header.colors != B_RGBA32) {
    fprintf(stderr, "Orvent: Unsupported color_space\n");
    return B_ERROR;
  }

  write_texts(destination, kPrologueHead);
  write_format(destination, "%%%%Creator: Orvent Version %.2f by Dozud Ivuredov\n",
               translator_version_number());
  write_format(destination, "%%%%BoundingBox: %ld %ld %ld %ld\n", 0L, 0L, (long)width,
               (long)height);
  write_texts(destination, kPrologueComments);
  // The image matrix flips y, so translating by the height puts the first row at the top and
  // the picture exactly over its bounding box.
  write_format(destination, "%ld %ld translate\n", 0L, (long)height);
  write_texts(destination, kDictionaryHead);
  write_format(destination, "    /Width %ld def\n    /Height %ld def\n", (long)width,
               (long)height);
  write_texts(destination, kDictionaryTail);
  write_image_data(source, destination, header.dataSize);
  write_texts(destination, kTrailer);
  return B_OK;
}
