#include "export/write_eps.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <array>
#include <cmath>

#include "export/pixel_rows.h"
#include "translator/bitmap_header.h"
#include "translator/identity.h"
#include "translator/stream_write.h"

namespace {

constexpr size_t kBlockBytes = 192;  // 48 pixels
constexpr int kPixelsPerLine = 12;
constexpr size_t kBlockTextBytes = 48 * 6 + 48 / kPixelsPerLine;  // 292: four lines of twelve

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

// The file's texts in order, until one of them fails to go through whole: what follows a
// failed write is not written, and the first failure is what the writer answers.
class EpsOutput {
 public:
  explicit EpsOutput(BPositionIO* destination) : fDestination(destination) {}

  void Bytes(const char* bytes, size_t size) {
    if (fStatus == B_OK) fStatus = write_exactly(fDestination, bytes, size);
  }
  void Text(const char* text) { Bytes(text, strlen(text)); }
  template <size_t N>
  void Texts(const char* const (&texts)[N]) {
    for (const char* text : texts) Text(text);
  }
  void Format(const char* format, auto... arguments) {
    char line[256];
    int length = snprintf(line, sizeof(line), format, arguments...);
    if (length > 0) Bytes(line, (size_t)length);
  }
  status_t Status() const { return fStatus; }

 private:
  BPositionIO* fDestination;
  status_t fStatus = B_OK;
};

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

// A header whose rows cannot hold its width, or whose data cannot hold its rows, would give a
// file that holds fewer digits than its image calls for, which no PostScript reader takes.
bool pixel_layout_usable(const TranslatorBitmap& header, int32 width, int32 height) {
  uint64 pixelBytes = 4 * (uint64)width;
  if (header.rowBytes < pixelBytes) {
    fprintf(stderr, "Orvent: Bitmap rows of %lu bytes cannot hold %ld pixels\n",
            (unsigned long)header.rowBytes, (long)width);
    return false;
  }
  if (header.dataSize < (uint64)header.rowBytes * (uint64)height) {
    fprintf(stderr, "Orvent: Bitmap data of %lu bytes cannot hold %ld rows of %lu bytes\n",
            (unsigned long)header.dataSize, (long)height, (unsigned long)header.rowBytes);
    return false;
  }
  return true;
}

status_t write_image_data(PixelRows* rows, EpsOutput* output) {
  uint8 block[kBlockBytes];
  char text[kBlockTextBytes];
  while (output->Status() == B_OK) {
    ssize_t pixels = rows->Next(block, kBlockBytes / 4);
    if (pixels < 0) {
      fputs(rows->EndedEarly() ? "Orvent: Bitmap stream ends before its last pixel\n"
                               : "Orvent: Couldn't read pixels from inStream\n",
            stderr);
      return (status_t)pixels;
    }
    if (pixels == 0) break;
    output->Bytes(text, block_text(block, (size_t)pixels, text));
  }
  return output->Status();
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
  if (!pixel_layout_usable(header, width, height)) return B_ERROR;

  EpsOutput output(destination);
  output.Texts(kPrologueHead);
  output.Format("%%%%Creator: Orvent Version %.2f by Dozud Ivuredov\n",
                translator_version_number());
  output.Format("%%%%BoundingBox: %ld %ld %ld %ld\n", 0L, 0L, (long)width, (long)height);
  output.Texts(kPrologueComments);
  // The image matrix flips y, so translating by the height puts the first row at the top and
  // the picture exactly over its bounding box.
  output.Format("%ld %ld translate\n", 0L, (long)height);
  output.Texts(kDictionaryHead);
  output.Format("    /Width %ld def\n    /Height %ld def\n", (long)width, (long)height);
  output.Texts(kDictionaryTail);
  PixelRows rows(source, (uint32)width, (uint32)height, header.rowBytes);
  if (status_t status = write_image_data(&rows, &output); status != B_OK) return status;
  output.Texts(kTrailer);
  return output.Status();
}
