// The host's PNG reader on arbitrary files: it refuses with a negative status and a message,
// or gives a whole, opaque bitmap stream that survives a trip through the PNG writer.
#include "fuzz/picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BMemoryIO source(static_cast<const void*>(data), size);
  BitmapImage image;
  ReadProblem problem;
  status_t status = read_png(&source, &image, &problem);
  if (status != B_OK) {
    check_refusal(status, problem);
    return 0;
  }
  check_picture(image);
  check_png_round_trip(image);
  return 0;
}
