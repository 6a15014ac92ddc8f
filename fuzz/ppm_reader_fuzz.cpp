// The host's PPM reader on arbitrary files: it refuses with a negative status and a message,
// or gives a whole, opaque bitmap stream; a P6 file of maxval 255 comes out byte for byte.
#include <ctype.h>
#include <stdio.h>

#include "fuzz/picture_checks.h"
#include "io/ppm_reader.h"

namespace {

constexpr size_t kHeaderLookedAt = 64;

// Where the samples of a file that begins "P6 W H 255" and a white space byte start, or 0.
size_t byte_samples_start(const unsigned char* data, size_t size) {
  char head[kHeaderLookedAt + 1] = {};
  memcpy(head, data, size < kHeaderLookedAt ? size : kHeaderLookedAt);
  unsigned width, height;
  int end = 0;
  if (sscanf(head, "P6 %u %u 255%n", &width, &height, &end) != 2 || end == 0) return 0;
  if (memchr(head, '#', (size_t)end) != nullptr || !isspace((unsigned char)head[end])) return 0;
  return (size_t)end + 1;
}

void check_samples_kept(const unsigned char* data, size_t size, BitmapImage& image) {
  size_t start = byte_samples_start(data, size);
  if (start == 0) return;
  for (uint32 y = 0; y < image.Height(); y++) {
    const uint8* row = image.Row(y);
    for (uint32 x = 0; x < image.Width(); x++) {
      const unsigned char* rgb = data + start + ((size_t)y * image.Width() + x) * 3;
      FUZZ_CHECK(row[x * 4 + 2] == rgb[0] && row[x * 4 + 1] == rgb[1] && row[x * 4] == rgb[2]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  BitmapImage image;
  ReadProblem problem;
  status_t status = read_ppm(&source, &image, &problem);
  if (status != B_OK) {
    check_refusal(status, problem);
    return 0;
  }
  check_picture(image);
  check_samples_kept(data, size, image);
  return 0;
}
