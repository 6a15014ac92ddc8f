#include "export/write_eps.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <new>

#include "export/compact_eps.h"
#include "export/eps_dsc.h"
#include "export/eps_output.h"
#include "export/eps_request.h"
#include "export/pixel_rows.h"
#include "formats/bitmap_header.h"
#include "settings/settings_store.h"

namespace {

// The digits come in lines of twelve pixels, in blocks of 48 that each begin a new line; every
// block but the last is full, so the lines run on across blocks, and any number of whole blocks
// can be written at once.
constexpr size_t kPixelsPerLine = 12;
constexpr size_t kBlockPixels = 48;
// Pixels read and written at once: 192 KiB of them, so that a buffered stream on either side
// passes reads and writes this large straight through instead of copying them once more.
constexpr size_t kChunkPixels = 1024 * kBlockPixels;
constexpr size_t kChunkTextBytes = kChunkPixels * 6 + kChunkPixels / kPixelsPerLine;
constexpr size_t kTextSlack = 2;  // a pixel's digits are stored 8 bytes at a time
static_assert(kChunkPixels % kBlockPixels == 0 && kBlockPixels % kPixelsPerLine == 0);

// One chunk of pixels and its text, held on the heap: together they are too large for the
// stack of a thread a host might call from.
struct Chunk {
  uint8 pixels[4 * kChunkPixels];
  char text[kChunkTextBytes + kTextSlack];
};

// The image operator's dictionary and the lines around it, written as they stand.
constexpr char kFirstLine[] = "%!PS-Adobe-2.0 EPSF-2.0\n";
// The image dictionary and the filter are Level 2's.
constexpr int kLanguageLevel = 2;
constexpr const char* kPrologueComments[] = {
    "%%Pages: 1\n",
    "%%EndComments\n",
    "%%EndProlog\n",
    "%%Page: 1 1\n",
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
    ">",  // ASCIIHexDecode's end of data
    "\nshowpage\n",
    "%%EOF\n",
};

// Two uppercase hexadecimal digits for every byte value, as "%02X" writes them, held as the
// 16-bit value whose bytes in memory are the two digits in order.
constexpr std::array<uint16, 256> make_hex_table() {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<uint16, 256> table{};
  for (int value = 0; value < 256; value++)
    table[value] = std::bit_cast<uint16>(std::array<char, 2>{digits[value >> 4], digits[value & 15]});
  return table;
}
constexpr auto kHex = make_hex_table();

// ceil(high - low) + 1 in double precision, or -1 when that is not a size an int32 holds.
int32 picture_side(float low, float high) {
  double span = std::ceil((double)high - (double)low);
  if (!std::isfinite(span) || span + 1 < 0 || span + 1 > (double)INT32_MAX) return -1;
  return (int32)span + 1;
}

// A pixel's red, green and blue as six digits at `at`, and two bytes of no meaning behind
// them that what follows overwrites: one store instead of six.
inline char* put_pixel(const uint8* pixel, char* at) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64 digits = (uint64)kHex[pixel[2]] | (uint64)kHex[pixel[1]] << 16 | (uint64)kHex[pixel[0]] << 32;
    memcpy(at, &digits, sizeof(digits));
  } else {
    for (int channel : {2, 1, 0}) memcpy(at + 2 * (2 - channel), &kHex[pixel[channel]], 2);
  }
  return at + 6;
}

// Pixels as lines of twelve, the last one shorter, each line ending in a newline; answers the
// text's length. The text needs kTextSlack bytes of room beyond it.
size_t pixel_text(const uint8* pixels, size_t count, char* text) {
  char* at = text;
  while (count > 0) {
    size_t line = count < kPixelsPerLine ? count : kPixelsPerLine;
    for (size_t k = 0; k < line; k++) at = put_pixel(pixels + 4 * k, at);
    *at++ = '\n';
    pixels += 4 * line;
    count -= line;
  }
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

status_t write_image_data(PixelRows* rows, Chunk* chunk, EpsOutput* output) {
  while (output->Status() == B_OK) {
    ssize_t pixels = rows->Next(chunk->pixels, kChunkPixels);
    if (pixels < 0) {
      rows->ReportFailure();
      return (status_t)pixels;
    }
    if (pixels == 0) break;
    output->Bytes(chunk->text, pixel_text(chunk->pixels, (size_t)pixels, chunk->text));
  }
  return output->Status();
}

// The form every file had before the compact ones, which stays the default: EPSF-2.0 with the
// pixels as ASCIIHex RGB digits.
status_t write_hex_eps(BPositionIO* source, const PictureGeometry& picture,
                       const EpsRequest& request, EpsOutput* output) {
  std::unique_ptr<Chunk> chunk(new (std::nothrow) Chunk);
  if (chunk == nullptr) {
    say_no_memory();
    return B_NO_MEMORY;
  }
  EpsBox box = eps_box(picture.width, picture.height, request.pointsPerPixel);
  write_head(kFirstLine, box, kLanguageLevel, output);
  output->Texts(kPrologueComments);
  if (box.scaled) write_scale(request.pointsPerPixel, request.pointsPerPixel, output);
  // The image matrix flips y, so translating by the height puts the first row at the top and
  // the picture exactly over its bounding box.
  output->Format("%ld %ld translate\n", 0L, (long)picture.height);
  output->Texts(kDictionaryHead);
  output->Format("    /Width %ld def\n    /Height %ld def\n", (long)picture.width,
                 (long)picture.height);
  output->Texts(kDictionaryTail);
  PixelRows rows(source, (uint32)picture.width, (uint32)picture.height, picture.rowBytes);
  if (status_t status = write_image_data(&rows, chunk.get(), output); status != B_OK)
    return status;
  output->Texts(kTrailer);
  return output->Status();
}

int32 settings_level() {
  BAutolock hold(g_settings_lock);
  return g_settings.eps_level;
}

}  // namespace

status_t WriteEPS(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension) {
  EpsRequest request;
  if (status_t status = read_eps_request(ioExtension, settings_level(), &request); status != B_OK)
    return status;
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
  PictureGeometry picture = {width, height, header.rowBytes};
  EpsOutput output(destination);
  if (request.form == EpsForm::kHex) return write_hex_eps(source, picture, request, &output);
  return write_compact_eps(source, picture, request, &output);
}
