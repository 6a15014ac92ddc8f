// The bounding-box scan on arbitrary document heads: no crash, no read past the source, and a
// box it answers either is the device frame or comes from four numbers it parsed.
#include <DataIO.h>

#include "fuzz/fuzz_check.h"
#include "render/bounding_box.h"
#include "render/conversion_state.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  g_in = &source;
  g_frame = BRect(0, 0, 611, 791);
  g_by = g_ty = 0;
  BRect box = get_bounding_box();
  g_in = nullptr;
  FUZZ_CHECK(source.Position() <= (off_t)size);
  if (box != BRect(0, 0, 611, 791)) {
    // R.top and R.bottom follow from the parsed y values exactly.
    FUZZ_CHECK(box.top == g_frame.bottom + 1 - g_ty || box.top != box.top);
    FUZZ_CHECK(box.bottom == g_frame.bottom - g_by || box.bottom != box.bottom);
  }
  return 0;
}
