// Fuzz targets that reach the renderer run it against the fake library, so no Ghostscript
// runs; a small device keeps each conversion cheap.
#ifndef ORVENT_FUZZ_FAKE_LIBRARY_H
#define ORVENT_FUZZ_FAKE_LIBRARY_H

#include <stdio.h>
#include <stdlib.h>

#include <DataIO.h>

#include "render/bounding_box.h"
#include "render/conversion_state.h"
#include "render/gs_binding.h"

inline void use_fake_library() {
  setenv("ORVENT_LIB_DIR", ORVENT_FAKE_GSDLL_DIR, 1);
  setenv("FAKE_GSDLL_SIZE", "64x48", 1);
  setenv("FAKE_GSDLL_MESSAGES", "stdin,page,9,sync", 1);
  if (init_lib() != 0) {
    fprintf(stderr, "the fake library did not load from %s\n", ORVENT_FAKE_GSDLL_DIR);
    abort();
  }
}

// A document whose box asks for a picture of more than 16 million pixels is a legitimate
// request for a lot of memory, not a fault; such inputs are left out.
inline bool asks_for_a_huge_picture(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  g_in = &source;
  g_frame = BRect(0, 0, 63, 47);
  BRect box = get_bounding_box();
  g_in = nullptr;
  double width = (double)box.right - box.left + 2, height = (double)box.bottom - box.top + 2;
  return width * height > 16e6;
}

#endif
