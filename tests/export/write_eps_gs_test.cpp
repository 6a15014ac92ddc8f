// What Ghostscript itself makes of the files the EPS writer writes.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "export/write_eps.h"
#include "support/bitmap_stream.h"
#include "support/test_support.h"

namespace {

constexpr const char* kGs = "/usr/bin/gs";

std::string eps_of(const std::string& stream) {
  BMallocIO source, eps;
  source.Write(stream.data(), stream.size());
  EXPECT_EQ(WriteEPS(&source, &eps), B_OK);
  return orvent_test::contents(eps);
}

// The EPS rendered at one pixel per unit on a page of its bounding box, as a binary PPM.
orvent_test::ProgramResult render(const orvent_test::TempDir& dir, const std::string& eps) {
  orvent_test::write_file(dir.file("picture.eps"), eps);
  return orvent_test::run_program({kGs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                   "-r72", "-sDEVICE=ppmraw", "-o", dir.file("picture.ppm"),
                                   dir.file("picture.eps")});
}

// Padded rows and rows without padding paint the same picture, pixel for pixel: the padding is
// no pixel, and the rows do not shear.
TEST(WriteEpsGhostscriptTest, PaddedAndUnpaddedRowsRenderAlike) {
  if (access(kGs, X_OK) != 0) GTEST_SKIP() << "no " << kGs;
  const int width = 7, height = 5;
  std::string pixels, rgb;
  for (int i = 0; i < width * height; i++) {
    uint32 mix = (uint32)i * 2654435761u;
    pixels += {(char)(mix >> 8), (char)(mix >> 16), (char)(mix >> 24), (char)255};
    rgb += {(char)(mix >> 24), (char)(mix >> 16), (char)(mix >> 8)};
  }
  const std::string size_line = "\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (uint32 rowBytes : {4u * width, 4u * width + 4, 4u * width + 3}) {
    SCOPED_TRACE(testing::Message() << "rowBytes " << rowBytes);
    orvent_test::TempDir dir;
    std::string eps = eps_of(orvent_test::padded_bitmap_stream(width, height, pixels, rowBytes));
    orvent_test::ProgramResult result = render(dir, eps);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::string ppm = orvent_test::read_file(dir.file("picture.ppm"));
    ASSERT_GE(ppm.size(), rgb.size());
    EXPECT_NE(ppm.find(size_line), std::string::npos) << "not a " << width << " x " << height << " page";
    EXPECT_TRUE(ppm.compare(ppm.size() - rgb.size(), rgb.size(), rgb) == 0)
        << "the page's pixels are not the picture's";
  }
}

}  // namespace
