// The EPS writer on arbitrary headers and pixels, in each of its forms: it refuses an unusable
// header with nothing written, fails a stream that ends before its last pixel with the file
// left unfinished, and otherwise writes a whole file whose image data is the picture's pixels,
// row by row with each row's padding left out: in the default form hexadecimal text in lines
// of twelve pixels; in the compact forms ASCII85 text that, decoded (RunLength for Level 2,
// Flate and the PNG filters for Level 3), gives the samples of the colour space it declares.
#include <stdio.h>
#include <string.h>

#include <cmath>
#include <string>

#include <zlib.h>

#include <DataIO.h>
#include <Message.h>

#include "export/eps_request.h"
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

const unsigned char* pixel_at(const unsigned char* data, const Layout& layout, long long x,
                              long long y) {
  return data + 32 + y * layout.rowBytes + 4 * x;
}

std::string image_text(const unsigned char* data, const Layout& layout) {
  std::string text;
  long long count = 0;
  for (long long y = 0; y < layout.height && layout.width > 0; y++)
    for (long long x = 0; x < layout.width; x++) {
      const unsigned char* pixel = pixel_at(data, layout, x, y);
      char digits[7];
      snprintf(digits, sizeof(digits), "%02X%02X%02X", pixel[2], pixel[1], pixel[0]);
      text += digits;
      if (++count % 12 == 0) text += '\n';
    }
  if (count % 12 != 0) text += '\n';
  return text;
}

// The samples the picture calls for in the colour space the file says: RGB, grey, or one bit
// a pixel (1 white), rows ending on whole bytes.
std::string expected_samples(const unsigned char* data, const Layout& layout, int colours,
                             int bits) {
  std::string samples;
  for (long long y = 0; y < layout.height; y++) {
    unsigned char byte = 0;
    for (long long x = 0; x < layout.width; x++) {
      const unsigned char* pixel = pixel_at(data, layout, x, y);
      if (bits == 1) {
        byte = (unsigned char)(byte | (pixel[1] == 255) << (7 - x % 8));
        if (x % 8 == 7 || x == layout.width - 1) samples += (char)byte, byte = 0;
      } else if (colours == 1) {
        samples += (char)pixel[1];
      } else {
        samples += {(char)pixel[2], (char)pixel[1], (char)pixel[0]};
      }
    }
  }
  return samples;
}

bool decode_ascii85(const std::string& text, std::string* bytes) {
  unsigned long group = 0;
  int count = 0;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == ' ' || c == '\n') continue;
    if (c == '~') {
      if (count == 1) return false;
      for (int k = count; k < 5 && count > 0; k++) group = group * 85 + 84;
      for (int k = 0; k < count - 1; k++) bytes->push_back((char)(group >> (24 - 8 * k)));
      return text.compare(i, 2, "~>") == 0;
    }
    if (c == 'z' && count == 0) {
      bytes->append(4, '\0');
      continue;
    }
    if (c < '!' || c > 'u') return false;
    group = group * 85 + (unsigned long)(c - '!');
    if (++count == 5) {
      for (int k = 0; k < 4; k++) bytes->push_back((char)(group >> (24 - 8 * k)));
      group = 0;
      count = 0;
    }
  }
  return false;
}

bool decode_run_length(const std::string& code, std::string* bytes) {
  for (size_t i = 0; i < code.size();) {
    unsigned char count = (unsigned char)code[i++];
    if (count == 128) return i == code.size();
    if (count < 128) {
      if (i + count + 1 > code.size()) return false;
      bytes->append(code, i, count + 1u);
      i += count + 1u;
    } else {
      if (i >= code.size()) return false;
      bytes->append(257u - count, code[i++]);
    }
  }
  return false;
}

unsigned char paeth(int a, int b, int c) {
  int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  return (unsigned char)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// zlib's inflate, then each row's PNG filter undone.
bool decode_flate(const std::string& code, size_t rowBytes, size_t pixelBytes, std::string* samples) {
  std::string filtered;
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = (Bytef*)code.data();
  stream.avail_in = (uInt)code.size();
  int result;
  do {
    char out[65536];
    stream.next_out = (Bytef*)out;
    stream.avail_out = sizeof(out);
    result = inflate(&stream, Z_NO_FLUSH);
    filtered.append(out, sizeof(out) - stream.avail_out);
  } while (result == Z_OK);
  inflateEnd(&stream);
  if (result != Z_STREAM_END || filtered.size() % (rowBytes + 1) != 0) return false;
  std::string above(rowBytes, '\0');
  for (size_t at = 0; at < filtered.size(); at += rowBytes + 1) {
    int filter = (unsigned char)filtered[at];
    std::string row = filtered.substr(at + 1, rowBytes);
    for (size_t i = 0; i < rowBytes; i++) {
      int a = i >= pixelBytes ? (unsigned char)row[i - pixelBytes] : 0;
      int b = (unsigned char)above[i];
      int c = i >= pixelBytes ? (unsigned char)above[i - pixelBytes] : 0;
      int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : paeth(a, b, c);
      if (filter > 4) return false;
      row[i] = (char)((unsigned char)row[i] + predicted);
    }
    *samples += row;
    above = row;
  }
  return true;
}

// A compact form of a usable layout: nothing written when the stream ends before the first look
// is done, an unfinished file when it ends later, else a whole file whose data are the samples.
void check_compact_form(const unsigned char* data, size_t size, const Layout& layout, int32 level) {
  BMemoryIO source(static_cast<const void*>(data), size);
  BMallocIO destination;
  BMessage extension;
  extension.AddInt32(kEpsLevelField, level);
  status_t status = WriteEPS(&source, &destination, &extension);
  std::string eps(static_cast<const char*>(destination.Buffer()), destination.BufferLength());
  // A picture without pixels has no image, and so no dictionary of its names to end.
  bool empty = layout.width == 0 || layout.height == 0;
  const std::string trailer = std::string(empty ? "" : "end\n") + "showpage\n%%Trailer\n%%EOF\n";
  if (size < layout.needed) {
    FUZZ_CHECK(status == B_ERROR);
    FUZZ_CHECK(eps.find("%%EOF") == std::string::npos);
    return;
  }
  FUZZ_CHECK(status == B_OK);
  FUZZ_CHECK(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0) == 0);
  FUZZ_CHECK(eps.size() >= trailer.size() && eps.compare(eps.size() - trailer.size(), trailer.size(), trailer) == 0);
  if (empty) return;
  int colours = eps.find("/DeviceRGB setcolorspace") != std::string::npos ? 3 : 1;
  int bits = eps.find("/BitsPerComponent 1 ") != std::string::npos ? 1 : 8;
  // The smallest colour space the pixels allow: grey where every pixel is, one bit where
  // every pixel is black or white.
  bool grey = true, blackOrWhite = true;
  for (long long y = 0; y < layout.height; y++)
    for (long long x = 0; x < layout.width; x++) {
      const unsigned char* pixel = pixel_at(data, layout, x, y);
      grey = grey && pixel[0] == pixel[1] && pixel[1] == pixel[2];
      blackOrWhite = blackOrWhite && (pixel[1] == 0 || pixel[1] == 255);
    }
  FUZZ_CHECK(colours == (grey ? 1 : 3));
  FUZZ_CHECK(bits == (grey && blackOrWhite ? 1 : 8));
  std::string samples = expected_samples(data, layout, colours, bits);
  size_t exec = eps.find(" } exec\n");
  FUZZ_CHECK(exec != std::string::npos);
  size_t start = exec + 8, end = eps.find("~>\n", start);
  FUZZ_CHECK(end != std::string::npos);
  std::string code, decoded;
  FUZZ_CHECK(decode_ascii85(eps.substr(start, end + 2 - start), &code));
  size_t rowBytes = bits == 1 ? (size_t)(layout.width + 7) / 8 : (size_t)layout.width * colours;
  if (level == 2)
    FUZZ_CHECK(decode_run_length(code, &decoded));
  else
    FUZZ_CHECK(decode_flate(code, rowBytes, bits == 1 ? 1 : (size_t)colours, &decoded));
  FUZZ_CHECK(decoded == samples);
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
  // Pictures the fuzzer makes huge are left to the default form: the compact ones hold rows.
  if ((uint64)layout.width * 4 <= (1u << 20)) {
    check_compact_form(data, size, layout, 2);
    check_compact_form(data, size, layout, 3);
  }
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
