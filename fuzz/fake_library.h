// Fuzz targets that reach the renderer run it against the fake library, so no Ghostscript
// runs; a small device keeps each conversion cheap.
#ifndef ORVENT_FUZZ_FAKE_LIBRARY_H
#define ORVENT_FUZZ_FAKE_LIBRARY_H

#include <stdio.h>
#include <stdlib.h>

#include <DataIO.h>

#include "render/gs_binding.h"

inline void use_fake_library() {
  setenv("ORVENT_LIB_DIR", ORVENT_FAKE_GSDLL_DIR, 1);
  setenv("FAKE_GSDLL_SIZE", "64x48", 1);
  setenv("FAKE_GSDLL_MESSAGES", "stdin,page,9,sync", 1);
  // A box may ask for any size: with the fake, the picture is the fake device's, and a
  // request for a lot of memory is a legitimate one, not a fault.
  setenv("ORVENT_MAX_PIXELS", "16000000", 1);
  if (init_lib() != 0) {
    fprintf(stderr, "the fake library did not load from %s\n", ORVENT_FAKE_GSDLL_DIR);
    abort();
  }
}

#endif
