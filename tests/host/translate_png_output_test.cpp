// OUT as PNG: the add-on's bitmap encoded with libpng, checked by decoding it with libpng
// again, pixel by pixel; and a bitmap that is no picture, or a write that fails, leaves no OUT.
#include <gtest/gtest.h>
#include <GraphicsDefs.h>
#include <png.h>

#include "picture_files.h"
#include "support/bitmap_stream.h"
#include "translate_program.h"

namespace {

using host_test::decode_png;
using host_test::DecodedPng;
using host_test::run_translate;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

const std::string kWithFakeLibrary = host_test::fake_library_entry();

// A bitmap stream's pixels as red, green, blue, alpha; alpha 255 where the stream has none.
std::string rgba_of_bitmap(const std::string& stream, bool keepAlpha) {
  std::string rgba;
  for (size_t i = 32; i + 3 < stream.size(); i += 4)
    rgba += {stream[i + 2], stream[i + 1], stream[i], keepAlpha ? stream[i + 3] : '\xFF'};
  return rgba;
}

// Every pixel's alpha differs, so that a lost or kept alpha shows.
std::string translucent_bitmap(int width, int height) {
  std::string pixels;
  for (int i = 0; i < width * height; i++)
    pixels += {(char)(i * 3), (char)(i * 5), (char)(i * 7), (char)(255 - i * 11)};
  return orvent_test::bitmap_stream(width, height, pixels, B_RGBA32);
}

struct PngOutCase {
  const char* label;
  std::string bitmap;
  int width, height;
  bool alpha;
  std::vector<std::string> options;
  const char* out;
};

TEST(HostPngOutputTest, TheBitmapIsWrittenAsAPngOfTheSamePixels) {
  const PngOutCase cases[] = {
      {"5 x 3, named .png", host_test::sample_bitmap(5, 3), 5, 3, false, {}, "out.png"},
      {"1 x 1, named .PNG", host_test::sample_bitmap(1, 1), 1, 1, false, {}, "out.PNG"},
      {"300 x 200, -t png", host_test::sample_bitmap(300, 200), 300, 200, false, {"-t", "png"},
       "picture"},
      {"RGBA keeps its alpha", translucent_bitmap(4, 3), 4, 3, true, {}, "alpha.png"},
  };
  for (const PngOutCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir.file("in"), c.bitmap);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {dir.file("in"), dir.file(c.out)});
    orvent_test::ProgramResult result = run_translate(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    DecodedPng decoded = decode_png(read_file(dir.file(c.out)));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
    EXPECT_EQ(decoded.alpha, c.alpha);
    EXPECT_TRUE(decoded.rgba == rgba_of_bitmap(c.bitmap, c.alpha));
  }
}

TEST(HostPngOutputTest, AnExplicitTypeWinsOverThePngName) {
  TempDir dir;
  std::string bitmap = host_test::sample_bitmap(3, 2);
  write_file(dir.file("in"), bitmap);
  ASSERT_EQ(run_translate({"-t", "bits", dir.file("in"), dir.file("raw.png")}).status, 0);
  EXPECT_TRUE(read_file(dir.file("raw.png")) == bitmap);
}

TEST(HostPngOutputTest, APngComesBackAsTheSamePng) {
  TempDir dir;
  host_test::PngLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.rows = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12";
  write_file(dir.file("in.png"), host_test::png_file(layout));
  ASSERT_EQ(run_translate({dir.file("in.png"), dir.file("out.png")}).status, 0);
  DecodedPng in = decode_png(read_file(dir.file("in.png")));
  DecodedPng out = decode_png(read_file(dir.file("out.png")));
  ASSERT_TRUE(in.ok && out.ok);
  EXPECT_TRUE(in.rgba == out.rgba);
}

// The PNG holds what -t bits gives for the same document.
TEST(HostPngOutputTest, ARenderedDocumentIsThePngOfItsBitmap) {
  TempDir dir;
  write_file(dir.file("doc.ps"), host_test::sample_postscript());
  ASSERT_EQ(run_translate({dir.file("doc.ps"), dir.file("doc.png")}, {kWithFakeLibrary}).status, 0);
  ASSERT_EQ(
      run_translate({"-t", "bits", dir.file("doc.ps"), dir.file("doc.bits")}, {kWithFakeLibrary})
          .status,
      0);
  std::string bitmap = read_file(dir.file("doc.bits"));
  DecodedPng decoded = decode_png(read_file(dir.file("doc.png")));
  ASSERT_TRUE(decoded.ok);
  EXPECT_FALSE(decoded.alpha);
  EXPECT_EQ(bitmap.size(), 32 + 4u * decoded.width * decoded.height);
  EXPECT_TRUE(decoded.rgba == rgba_of_bitmap(bitmap, false));
}

TEST(HostPngOutputTest, ACorpusEpsBecomesAPngOfItsBoundingBox) {
  std::string in = orvent_test::corpus_file("golfer.eps");
  SKIP_WITHOUT_CORPUS(in);
  TempDir dir;
  orvent_test::ProgramResult result =
      run_translate({in, dir.file("golfer.png")}, {host_test::library_entry()});
  ASSERT_EQ(result.status, 0) << result.err;
  DecodedPng decoded = decode_png(read_file(dir.file("golfer.png")));
  ASSERT_TRUE(decoded.ok);
  // %%BoundingBox:7 31 577 726
  EXPECT_EQ(decoded.width, 570);
  EXPECT_EQ(decoded.height, 695);
}

struct PngFailureCase {
  const char* label;
  std::string bitmap;
  std::string message;  // after "translate: OUT: "
};

TEST(HostPngOutputTest, ABitmapThatIsNoPictureLeavesNoPng) {
  orvent_test::StreamHeader odd;
  odd.right = 1;
  odd.bottom = 1;
  odd.rowBytes = 8;
  odd.colors = 0x1234;
  odd.dataSize = 16;
  orvent_test::StreamHeader hollow = odd;
  hollow.colors = B_RGB32;
  hollow.right = 4;
  hollow.bottom = 2;
  hollow.rowBytes = 20;
  hollow.dataSize = 60;
  const PngFailureCase cases[] = {
      {"colour space", orvent_test::bitmap_header_bytes(odd) + std::string(16, 'x'),
       "bitmap stream: colour space 0x1234 is neither B_RGB32 nor B_RGBA32"},
      {"pixels missing", orvent_test::bitmap_header_bytes(hollow) + std::string(40, 'x'),
       "bitmap stream: the pixels of 5 x 3 are not all there"},
  };
  for (const PngFailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    host_test::expect_bad_data_refusal(c.bitmap, {}, "out.png", "out.png", c.message);
  }
}

TEST(HostPngOutputTest, AFullDeviceIsAFailure) {
  TempDir dir;
  write_file(dir.file("in"), host_test::sample_bitmap(64, 64));
  orvent_test::ProgramResult result = run_translate({"-t", "png", dir.file("in"), "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(host_test::contains(result.err, "/dev/full: " + STATUS_TEXT(B_DEVICE_FULL)))
      << result.err;
}

}  // namespace
