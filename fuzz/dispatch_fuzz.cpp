// Recognition and dispatch on arbitrary sources, for each requested type (chosen by the first
// byte), against the fake library: no crash, Identify and Translate agree on what they claim,
// and a refusal leaves the destination untouched.
#include <string.h>

#include "fuzz/fake_library.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/null_stream.h"
#include "translator/entry_points.h"

namespace {

constexpr uint32 kTypes[] = {0, 'EPS ', 'bits', 'TEXT'};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  use_fake_library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size == 0) return 0;
  uint32 type = kTypes[data[0] % 4];
  data++;
  size--;
  BMemoryIO source(static_cast<const void*>(data), size);
  translator_info info;
  memset(&info, 0, sizeof(info));
  status_t identified = Identify(&source, nullptr, nullptr, &info, type);
  FUZZ_CHECK(identified == B_OK || identified == B_NO_TRANSLATOR);
  NullStream destination;
  status_t translated = Translate(&source, nullptr, nullptr, type, &destination);
  if (identified == B_NO_TRANSLATOR) {
    FUZZ_CHECK(translated == B_NO_TRANSLATOR);
    FUZZ_CHECK(destination.Written() == 0);
    return 0;
  }
  FUZZ_CHECK(info.type == 'EPS ' || info.type == 'bits');
  if (translated == B_OK && info.type == (uint32)type) FUZZ_CHECK(destination.Written() == size);
  if (translated != B_OK) FUZZ_CHECK(translated < 0);
  return 0;
}
