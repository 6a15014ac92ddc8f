// The front of the renderer on arbitrary documents, against the fake library: it either
// refuses with a negative status and writes nothing, or writes one well-formed bitmap stream
// whose every pixel is opaque.
#include <string.h>

#include "fuzz/fake_library.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/null_stream.h"
#include "render/conversion_state.h"
#include "render/read_eps.h"

namespace {

uint32 big_endian(const std::string& bytes, size_t at) {
  return (uint32)(uint8)bytes[at] << 24 | (uint32)(uint8)bytes[at + 1] << 16 |
         (uint32)(uint8)bytes[at + 2] << 8 | (uint8)bytes[at + 3];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  use_fake_library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  NullStream destination;
  status_t status = ReadEPS(&source, &destination);
  FUZZ_CHECK(g_conversion == nullptr);
  if (status != B_OK) {
    FUZZ_CHECK(status < 0);
    FUZZ_CHECK(destination.Written() == 0);
    return 0;
  }
  FUZZ_CHECK(destination.Head().size() >= 32);
  FUZZ_CHECK(destination.Head().compare(0, 4, "bits") == 0);
  uint32 rowBytes = big_endian(destination.Head(), 20);
  uint32 dataSize = big_endian(destination.Head(), 28);
  FUZZ_CHECK(big_endian(destination.Head(), 24) == 8);
  FUZZ_CHECK(rowBytes > 0 && rowBytes % 4 == 0 && dataSize % rowBytes == 0);
  FUZZ_CHECK(destination.Written() == 32 + (size_t)dataSize);
  FUZZ_CHECK(destination.End() == 32 + (off_t)dataSize);
  return 0;
}
