// Writes the same picture twice: as a bitmap stream and as a binary PPM, for benchmarks
// that compare our tools with netpbm's on identical pixels.
//   make-test-image WIDTH HEIGHT OUT.bits OUT.ppm
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

namespace {

void put_big_endian(FILE* file, uint32_t value) {
  unsigned char bytes[4] = {(unsigned char)(value >> 24), (unsigned char)(value >> 16),
                            (unsigned char)(value >> 8), (unsigned char)value};
  fwrite(bytes, 1, 4, file);
}

void put_float(FILE* file, float value) {
  uint32_t bits;
  static_assert(sizeof(bits) == sizeof(value));
  __builtin_memcpy(&bits, &value, sizeof(bits));
  put_big_endian(file, bits);
}

// A picture with detail everywhere, so that no writer gets an easy run of equal pixels.
void pixel(uint32_t x, uint32_t y, unsigned char rgb[3]) {
  uint32_t mix = x * 2654435761u ^ y * 2246822519u;
  rgb[0] = (unsigned char)(x + (mix >> 28));
  rgb[1] = (unsigned char)(y + (mix >> 24 & 7));
  rgb[2] = (unsigned char)((x ^ y) + (mix & 3));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s WIDTH HEIGHT OUT.bits OUT.ppm\n", argv[0]);
    return 2;
  }
  uint32_t width = (uint32_t)strtoul(argv[1], nullptr, 10);
  uint32_t height = (uint32_t)strtoul(argv[2], nullptr, 10);
  if (width == 0 || height == 0 || (uint64_t)width * height * 4 > UINT32_MAX) {
    fprintf(stderr, "%s: no such picture size\n", argv[0]);
    return 2;
  }
  FILE* bits = fopen(argv[3], "wb");
  FILE* ppm = fopen(argv[4], "wb");
  if (bits == nullptr || ppm == nullptr) {
    perror(argv[0]);
    return 1;
  }
  put_big_endian(bits, 0x62697473);
  for (float edge : {0.0f, 0.0f, (float)(width - 1), (float)(height - 1)}) put_float(bits, edge);
  put_big_endian(bits, 4 * width);
  put_big_endian(bits, 8);
  put_big_endian(bits, 4 * width * height);
  fprintf(ppm, "P6\n%u %u\n255\n", width, height);
  std::vector<unsigned char> bgra(4 * (size_t)width), rgb(3 * (size_t)width);
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) {
      unsigned char* c = &rgb[3 * (size_t)x];
      pixel(x, y, c);
      unsigned char* p = &bgra[4 * (size_t)x];
      p[0] = c[2];
      p[1] = c[1];
      p[2] = c[0];
      p[3] = 255;
    }
    fwrite(bgra.data(), 1, bgra.size(), bits);
    fwrite(rgb.data(), 1, rgb.size(), ppm);
  }
  int failed = ferror(bits) || ferror(ppm);
  failed |= fclose(bits) != 0;
  failed |= fclose(ppm) != 0;
  return failed ? 1 : 0;
}
