// The floor the EPS writer is measured against: the least work that writes the same
// hexadecimal text. It reads a bitmap stream without padding, passes over its 32-byte header,
// and writes each pixel's red, green and blue as two uppercase digits each through a 256-entry
// table, twelve pixels to a line and a line break behind the last; nothing else.
//   hex-floor IN.bits OUT
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kLinePixels = 12;
constexpr size_t kLineBytes = 4 * kLinePixels;
constexpr size_t kChunkLines = 1 << 14;  // 768 KiB of pixels at a time

constexpr std::array<std::array<char, 2>, 256> make_table() {
  constexpr char digits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> table{};
  for (int value = 0; value < 256; value++) table[value] = {digits[value >> 4], digits[value & 15]};
  return table;
}
constexpr auto kTable = make_table();

// Reads until `size` bytes are in or the file ends.
ssize_t read_full(int fd, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, buffer + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += (size_t)n;
  }
  return (ssize_t)done;
}

bool write_full(int fd, const char* buffer, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, buffer, size);
    if (n <= 0) return false;
    buffer += n;
    size -= (size_t)n;
  }
  return true;
}

size_t encode(const uint8_t* pixels, size_t count, char* text) {
  char* at = text;
  for (size_t k = 0; k < count; k++) {
    const uint8_t* pixel = pixels + 4 * k;
    memcpy(at, kTable[pixel[2]].data(), 2);
    memcpy(at + 2, kTable[pixel[1]].data(), 2);
    memcpy(at + 4, kTable[pixel[0]].data(), 2);
    at += 6;
    if ((k + 1) % kLinePixels == 0 || k + 1 == count) *at++ = '\n';
  }
  return (size_t)(at - text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s IN.bits OUT\n", argv[0]);
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    perror(argv[0]);
    return 1;
  }
  std::vector<uint8_t> pixels(kChunkLines * kLineBytes);
  std::vector<char> text(kChunkLines * (6 * kLinePixels + 1));
  uint8_t header[kHeaderBytes];
  if (read_full(in, header, sizeof(header)) != (ssize_t)sizeof(header)) {
    fprintf(stderr, "%s: no bitmap stream header\n", argv[0]);
    return 1;
  }
  for (;;) {
    ssize_t n = read_full(in, pixels.data(), pixels.size());
    if (n < 0) {
      perror(argv[0]);
      return 1;
    }
    if (n < 4) break;
    if (!write_full(out, text.data(), encode(pixels.data(), (size_t)n / 4, text.data()))) {
      perror(argv[0]);
      return 1;
    }
  }
  return close(out) == 0 ? 0 : 1;
}
