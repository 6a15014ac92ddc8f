// The header scan on arbitrary document heads: no crash, no read past the source or beyond
// the scan's bound, and a box it answers comes from four numbers it parsed.
#include <DataIO.h>

#include "fuzz/fuzz_check.h"
#include "render/conversion_state.h"
#include "render/document_header.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  ConversionState state;
  state.g_in = &source;
  state.g_by = state.g_ty = -7;
  DocumentHeader header = scan_document_header(&state);
  FUZZ_CHECK(source.Position() <= (off_t)size);
  FUZZ_CHECK(source.Position() <= (off_t)(1 << 20));
  if (header.hasBox) {
    // The y values kept are the box's own, as 32-bit floats.
    FUZZ_CHECK(state.g_by == (float)header.box.lly || header.box.lly != header.box.lly);
    FUZZ_CHECK(state.g_ty == (float)header.box.ury || header.box.ury != header.box.ury);
  } else {
    FUZZ_CHECK(state.g_by == -7 && state.g_ty == -7);
  }
  FUZZ_CHECK(header.pages >= -1);
  return 0;
}
