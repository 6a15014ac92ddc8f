// Building bitmap streams for tests: a 32-byte big-endian header and the pixels behind it.
#ifndef ORVENT_TESTS_BITMAP_STREAM_H
#define ORVENT_TESTS_BITMAP_STREAM_H

#include <string>

#include <SupportDefs.h>

namespace orvent_test {

struct StreamHeader {
  float left = 0, top = 0, right = -1, bottom = -1;
  uint32 rowBytes = 0;
  uint32 colors = 8;
  uint32 dataSize = 0;
  uint32 magic = 'bits';
};

std::string bitmap_header_bytes(const StreamHeader& header);

// A B_RGB32 stream of width x height pixels, bounds (0, 0, width - 1, height - 1), whose
// pixels are the given bytes (blue, green, red, alpha each).
std::string bitmap_stream(int width, int height, const std::string& pixels, uint32 colors = 8);

// The same with rows of rowBytes bytes (at least 4 x width), each row's pixels followed by
// rowBytes - 4 x width bytes of `padding`; dataSize is rowBytes x height.
std::string padded_bitmap_stream(int width, int height, const std::string& pixels, uint32 rowBytes,
                                 char padding = '\xEE');

// Pixel (x, y) of a stream written in that layout: its four bytes.
std::string pixel_at(const std::string& stream, int width, int x, int y);

}  // namespace orvent_test

#endif
