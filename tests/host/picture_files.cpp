/*
 * Builds PNG and DOS EPS files in memory as strings and takes PNG files apart again. Well-formed
 * PNGs go through libpng's writer, while odd ones are assembled chunk by chunk with lengths and
 * checksums computed here. Reading has two ways: a plain walk over the chunks for their raw
 * contents, and libpng's simplified API for the pixels. The functions share no state, and failures
 * come back as an empty string or an unset flag.
 */
#include "picture_files.h"

#include <png.h>
#include <string.h>
#include <zlib.h>

#include "support/bitmap_stream.h"

namespace host_test {

namespace {

// Four bytes of signature, six four-byte fields and a two-byte checksum: 4 + 24 + 2 = 30.
constexpr size_t kDosHeaderSize = 30;

void append_bytes(png_structp png, png_bytep data, size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

// Writes the low 32 bits only, lowest byte first: 30 becomes 1E 00 00 00.
void put_little_endian(std::string* out, unsigned long long value) {
  for (int i = 0; i < 4; i++) out->push_back((char)((value >> (8 * i)) & 0xFF));
}

void put_big_endian(std::string* out, unsigned long value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back((char)((value >> shift) & 0xFF));
}

// The length counts the data alone, but the checksum covers type and data. An empty IEND is
// therefore 12 bytes long, with a length of 0.
std::string chunk(const char* type, const std::string& data) {
  std::string body = std::string(type, 4) + data;
  std::string out;
  put_big_endian(&out, data.size());
  out += body;
  put_big_endian(&out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), (uInt)body.size()));
  return out;
}

}  // namespace

std::string handmade_png(unsigned width, unsigned height, int depth, int colorType,
                         const std::string& data) {
  std::string header;
  put_big_endian(&header, width);
  put_big_endian(&header, height);
  // The three zeros are the compression, filter and interlace methods.
  header += {(char)depth, (char)colorType, 0, 0, 0};
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", "");
}

std::string png_file(const PngLayout& layout) {
  std::string file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so a layout it rejects ends as an empty
  // string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(png, &file, append_bytes, nullptr);
  png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty())
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(layout.palette.data()),
                 (int)layout.palette.size() / 3);
  if (!layout.transparency.empty()) {
    // For a palette the bytes are one alpha value per entry; otherwise they are a single
    // transparent colour in big-endian 16-bit samples. Two bytes 00 FF give grey 255, and six
    // bytes give red, green and blue.
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, reinterpret_cast<png_const_bytep>(layout.transparency.data()),
                   (int)layout.transparency.size(), nullptr);
    } else {
      png_color_16 colour = {};
      const unsigned char* t = reinterpret_cast<const unsigned char*>(layout.transparency.data());
      colour.gray = colour.red = (png_uint_16)(t[0] << 8 | t[1]);
      if (layout.transparency.size() >= 6) {
        colour.green = (png_uint_16)(t[2] << 8 | t[3]);
        colour.blue = (png_uint_16)(t[4] << 8 | t[5]);
      }
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
  }
  if (layout.pixelsPerMetre != 0)
    png_set_pHYs(png, info, layout.pixelsPerMetre, layout.pixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // The row size is derived, not checked: rows must hold height equal rows, and height must not be
  // 0. An 8-bit RGB picture of 3 by 2 has 18 bytes, so 9 to a row.
  size_t rowSize = layout.rows.size() / (size_t)layout.height;
  // Adam7 takes seven passes, anything else one. Every pass is given all the full rows, and libpng
  // picks the pixels that belong to it.
  int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; pass++)
    for (int y = 0; y < layout.height; y++)
      png_write_row(png, reinterpret_cast<png_const_bytep>(layout.rows.data() + y * rowSize));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back((char)value);
  return out;
}

std::string png_chunk(const std::string& file, const char* type, bool* found) {
  if (found != nullptr) *found = false;
  // Starts behind the 8-byte signature. Each step skips the contents and the 12 bytes of length,
  // type and checksum around them; the loop ends when no whole chunk can follow.
  for (size_t at = 8; at + 12 <= file.size();) {
    const unsigned char* head = reinterpret_cast<const unsigned char*>(file.data() + at);
    size_t length = (size_t)head[0] << 24 | (size_t)head[1] << 16 | (size_t)head[2] << 8 | head[3];
    if (file.compare(at + 4, 4, type) == 0) {
      if (found != nullptr) *found = true;
      return file.substr(at + 8, length);
    }
    at += 12 + length;
  }
  return "";
}

DecodedPng decode_png(const std::string& file) {
  DecodedPng decoded;
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return decoded;
  // Must be read before the next line replaces the file's own format with RGBA, which would make
  // every file seem to have alpha.
  decoded.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return decoded;
  }
  decoded.ok = true;
  decoded.width = (int)image.width;
  decoded.height = (int)image.height;
  return decoded;
}

std::string bitmap_of_rgba(int width, int height, const std::string& rgba) {
  std::string bgra = rgba;
  // Red and blue change places, green and alpha stay: 01 02 03 04 becomes 03 02 01 04.
  for (size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return orvent_test::bitmap_stream(width, height, bgra);
}

std::string dos_eps_file(const DosEps& file) {
  // A given offset or length changes only the header field; the PostScript still follows the
  // header directly.
  long long offset = file.offset >= 0 ? file.offset : (long long)kDosHeaderSize;
  long long length = file.length >= 0 ? file.length : (long long)file.postScript.size();
  std::string out = "\xC5\xD0\xD3\xC6";
  put_little_endian(&out, (unsigned long long)offset);
  put_little_endian(&out, (unsigned long long)length);
  put_little_endian(&out, 0);  // no WMF preview
  put_little_endian(&out, 0);
  // The preview's position comes from the real sizes, whatever the other fields claim: 100 bytes
  // of PostScript put it at 130.
  put_little_endian(&out, kDosHeaderSize + file.postScript.size());
  put_little_endian(&out, file.preview.size());
  out += "\xFF\xFF";  // no checksum
  return out + file.postScript + file.preview;
}

}  // namespace host_test
