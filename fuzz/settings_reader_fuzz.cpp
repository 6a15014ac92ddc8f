// The settings file reader on arbitrary text: it must not crash, and whatever it reads, the
// anti-aliasing settings hold values the rest of the system knows.
#include <stdio.h>

#include "fuzz/fuzz_check.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<unsigned char*>(data), size, "r");
  if (file == nullptr) return 0;
  EPSSettings settings = kStartupSettings;
  read_settings(file, &settings);
  fclose(file);
  FUZZ_CHECK(settings.resample == 0 || settings.resample == 2 || settings.resample == 4);
  FUZZ_CHECK(settings.text_only == 0 || settings.text_only == 1);
  FUZZ_CHECK(!settings.dirty);
  return 0;
}
