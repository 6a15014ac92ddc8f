// A bitmap written as EPS by our writer and rendered back by our renderer is the same bitmap,
// whatever its shape: the page the renderer makes is the picture's box, however large.
#include <string>

#include <gtest/gtest.h>

#include "export/write_eps.h"
#include "render_fixture.h"
#include "support/bitmap_stream.h"

namespace {

TEST(RoundTripTest, BitmapWrittenAsEpsRendersBackPixelForPixel) {
  set_antialiasing(0, 0);
  for (auto [width, height] : {std::pair{1, 1}, std::pair{97, 61}, std::pair{300, 7},
                               std::pair{800, 600}, std::pair{3000, 40}, std::pair{40, 3000},
                               std::pair{2000, 2000}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    std::string pixels;
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) {
        uint32 mix = (uint32)x * 2654435761u ^ (uint32)y * 40503u;
        pixels += {(char)(mix >> 8), (char)(mix >> 16), (char)(mix >> 24), (char)255};
      }
    std::string bitmap = orvent_test::bitmap_stream(width, height, pixels);
    BMallocIO in, eps;
    in.Write(bitmap.data(), bitmap.size());
    ASSERT_EQ(WriteEPS(&in, &eps), B_OK);
    std::string stream;
    ASSERT_EQ(render_bytes(orvent_test::contents(eps), &stream), B_OK);
    ASSERT_EQ(stream.size(), bitmap.size());
    EXPECT_TRUE(stream == bitmap) << "the rendered pixels differ from the written ones";
  }
}

}  // namespace
