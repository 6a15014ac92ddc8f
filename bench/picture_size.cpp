// Prints the width and height in pixels of a bitmap stream, a binary PPM or a PNG file, so
// that a benchmark can tell whether two commands made pictures of the same size.
//   picture-size FILE      prints "WIDTH HEIGHT"; exit status 1 for a file of another kind
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <cmath>

namespace {

constexpr size_t kHeaderBytes = 512;  // room for a comment line in a PPM header
constexpr uint32_t kBitsMagic = 0x62697473;
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kPngWidthAt = 16;  // in the IHDR chunk that follows the signature

uint32_t big_endian(const unsigned char* bytes) {
  return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

float big_endian_float(const unsigned char* bytes) {
  uint32_t bits = big_endian(bytes);
  float value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

// The bounds rectangle is inclusive: (0, 0, w - 1, h - 1).
bool bits_size(const unsigned char* header, size_t length, long* width, long* height) {
  if (length < 20 || big_endian(header) != kBitsMagic) return false;
  *width = std::lround(big_endian_float(header + 12) - big_endian_float(header + 4)) + 1;
  *height = std::lround(big_endian_float(header + 16) - big_endian_float(header + 8)) + 1;
  return true;
}

bool png_size(const unsigned char* header, size_t length, long* width, long* height) {
  if (length < kPngWidthAt + 8 || memcmp(header, kPngSignature, sizeof(kPngSignature)) != 0)
    return false;
  *width = big_endian(header + kPngWidthAt);
  *height = big_endian(header + kPngWidthAt + 4);
  return true;
}

// P6, then the width and the height, with comment lines allowed between the fields.
bool ppm_size(const unsigned char* header, size_t length, long* width, long* height) {
  if (length < 2 || header[0] != 'P' || header[1] != '6') return false;
  long fields[2];
  size_t at = 2;
  for (long& field : fields) {
    for (;;) {
      while (at < length && isspace(header[at])) at++;
      if (at >= length || header[at] != '#') break;
      while (at < length && header[at] != '\n') at++;
    }
    if (at >= length || !isdigit(header[at])) return false;
    field = 0;
    while (at < length && isdigit(header[at])) field = field * 10 + (header[at++] - '0');
  }
  *width = fields[0];
  *height = fields[1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: picture-size FILE\n");
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  if (file == nullptr) {
    perror(argv[1]);
    return 1;
  }
  unsigned char header[kHeaderBytes];
  size_t length = fread(header, 1, sizeof(header), file);
  fclose(file);
  long width, height;
  if (bits_size(header, length, &width, &height) || png_size(header, length, &width, &height) ||
      ppm_size(header, length, &width, &height)) {
    printf("%ld %ld\n", width, height);
    return 0;
  }
  fprintf(stderr, "picture-size: %s is no bitmap stream, binary PPM or PNG\n", argv[1]);
  return 1;
}
