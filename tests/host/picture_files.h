// Picture files for the host's tests, made and read with libpng itself, so that what
// translate reads and writes is checked against the library rather than against itself.
#ifndef ORVENT_TESTS_HOST_PICTURE_FILES_H
#define ORVENT_TESTS_HOST_PICTURE_FILES_H

#include <initializer_list>
#include <string>

namespace host_test {

// The bytes of these values, for the samples and headers the tests write by hand.
std::string bytes(std::initializer_list<int> values);

// A PNG file of any kind: `rows` holds the rows of samples as the file stores them, packed
// (for 16-bit samples, big-endian), without filter bytes.
struct PngLayout {
  int width = 1;
  int height = 1;
  int colorType = 2;  // PNG_COLOR_TYPE_RGB
  int depth = 8;
  bool interlaced = false;
  std::string rows;
  std::string palette;       // red, green, blue for each entry, for colour type 3
  std::string transparency;  // a tRNS chunk's contents, if any
  unsigned pixelsPerMetre = 0;  // a pHYs chunk of this across and down, if not 0
};
std::string png_file(const PngLayout& layout);

// A PNG file put together by hand, for headers that libpng would not write: the signature,
// an IHDR chunk with these fields, one IDAT chunk holding `data` as it is, and IEND.
std::string handmade_png(unsigned width, unsigned height, int depth, int colorType,
                         const std::string& data);

// The contents of the first chunk of this type ("pHYs", "sRGB"), or "" (and `found` false).
std::string png_chunk(const std::string& file, const char* type, bool* found = nullptr);

// What libpng makes of a PNG file: red, green, blue, alpha for each pixel.
struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool alpha = false;  // the file has an alpha channel
  std::string rgba;
};
DecodedPng decode_png(const std::string& file);

// Red, green, blue, alpha pixels as the B_RGB32 bitmap stream the host gives the add-on.
std::string bitmap_of_rgba(int width, int height, const std::string& rgba);

// An EPS file with the DOS binary header: its PostScript at `offset`, and a TIFF preview
// behind it; offset and length in the header may be set to lie.
struct DosEps {
  std::string postScript;
  std::string preview = std::string("II*\0", 4) + std::string(16, '\x55');
  long long offset = -1;  // -1: right behind the header
  long long length = -1;  // -1: the PostScript's own
};
std::string dos_eps_file(const DosEps& file);

}  // namespace host_test

#endif
