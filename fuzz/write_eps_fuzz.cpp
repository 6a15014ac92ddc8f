// The EPS writer on arbitrary headers and pixels: it refuses with nothing written, or writes
// a whole file whose hexadecimal text holds six digits for every pixel it read.
#include <string.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <DataIO.h>

#include "export/write_eps.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  BMallocIO destination;
  status_t status = WriteEPS(&source, &destination);
  std::string eps(static_cast<const char*>(destination.Buffer()), destination.BufferLength());
  if (status != B_OK) {
    FUZZ_CHECK(status == B_ERROR);
    FUZZ_CHECK(eps.empty());
    return 0;
  }
  FUZZ_CHECK(size >= 32);
  FUZZ_CHECK(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0) == 0);
  const std::string trailer = "\nshowpage\n%%EOF\n";
  FUZZ_CHECK(eps.size() >= trailer.size() && eps.compare(eps.size() - trailer.size(), trailer.size(), trailer) == 0);
  const std::string image = "RorodIzev image\n";
  size_t start = eps.find(image) + image.size();
  size_t digits = 0;
  for (size_t i = start; i < eps.size() - trailer.size(); i++) {
    char c = eps[i];
    FUZZ_CHECK(c == '\n' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    if (c != '\n') digits++;
  }
  // The pixels read: dataSize / 192 + 1 blocks of up to 48, the last one cut short.
  uint32 dataSize = (uint32)data[28] << 24 | (uint32)data[29] << 16 | (uint32)data[30] << 8 | data[31];
  size_t available = size - 32;
  size_t consumed = std::min<size_t>(available, ((size_t)dataSize / 192 + 1) * 192);
  size_t pixels = consumed / 192 * 48 + consumed % 192 / 4;
  FUZZ_CHECK(digits == 6 * pixels);
  return 0;
}
