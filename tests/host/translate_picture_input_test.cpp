// PNG and PPM files as translate's IN: each kind of file becomes the bitmap stream libpng or
// the PPM rules say, opaque, and a file that is broken, truncated or hostile is refused with
// a message that says so, leaving no OUT.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include "picture_files.h"
#include "translate_program.h"

namespace {

using host_test::bitmap_of_rgba;
using host_test::handmade_png;
using host_test::bytes;
using host_test::png_file;
using host_test::PngLayout;
using host_test::run_translate;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;


struct PictureCase {
  const char* label;
  std::string file;
  int width, height;
  std::string rgba;  // what the add-on must be given
};

// translate -t bits hands back exactly the stream the host made of IN.
void expect_stream(const PictureCase& c) {
  SCOPED_TRACE(c.label);
  TempDir dir;
  write_file(dir.file("in"), c.file);
  orvent_test::ProgramResult result =
      run_translate({"-t", "bits", dir.file("in"), dir.file("out")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(read_file(dir.file("out")) == bitmap_of_rgba(c.width, c.height, c.rgba))
      << "the bitmap stream differs from the " << c.width << " x " << c.height << " expected";
}

PngLayout layout(int width, int height, int colorType, int depth, std::string rows) {
  PngLayout made;
  made.width = width;
  made.height = height;
  made.colorType = colorType;
  made.depth = depth;
  made.rows = std::move(rows);
  return made;
}

PngLayout with_palette(PngLayout made, std::string palette, std::string transparency = "") {
  made.palette = std::move(palette);
  made.transparency = std::move(transparency);
  return made;
}

PngLayout interlaced(PngLayout made) {
  made.interlaced = true;
  return made;
}

// A 5 x 5 picture whose pixels all differ, and its rows as RGB samples.
std::string gradient_rgb(int width, int height) {
  std::string rows;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) rows += bytes({x * 40, y * 50, (x * y * 9) & 255});
  return rows;
}
std::string opaque(const std::string& rgb) {
  std::string rgba;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) rgba += rgb.substr(i, 3) + "\xFF";
  return rgba;
}

TEST(HostPictureInputTest, EveryKindOfPngBecomesItsOpaqueBitmap) {
  const PngLayout palette = with_palette(layout(4, 2, PNG_COLOR_TYPE_PALETTE, 2, bytes({0x1B, 0xE4})),
                                       bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
  const PictureCase cases[] = {
      {"1 x 1 RGB", png_file(layout(1, 1, PNG_COLOR_TYPE_RGB, 8, bytes({0x10, 0x20, 0x30}))), 1, 1,
       bytes({0x10, 0x20, 0x30, 255})},
      {"odd 5 x 3 RGB", png_file(layout(5, 3, PNG_COLOR_TYPE_RGB, 8, gradient_rgb(5, 3))), 5, 3,
       opaque(gradient_rgb(5, 3))},
      {"one row of 7", png_file(layout(7, 1, PNG_COLOR_TYPE_RGB, 8, gradient_rgb(7, 1))), 7, 1,
       opaque(gradient_rgb(7, 1))},
      {"one column of 6", png_file(layout(1, 6, PNG_COLOR_TYPE_RGB, 8, gradient_rgb(1, 6))), 1, 6,
       opaque(gradient_rgb(1, 6))},
      {"interlaced 5 x 5",
       png_file(interlaced(layout(5, 5, PNG_COLOR_TYPE_RGB, 8, gradient_rgb(5, 5)))), 5, 5,
       opaque(gradient_rgb(5, 5))},
      // Transparent pixels over white: 0 is white, 255 the colour, 20% of (200, 100, 50) over
      // white (244, 224, 214), and half black (127).
      {"RGBA over white",
       png_file(layout(4, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                     bytes({0, 0, 0, 0, 0, 0, 0, 255, 200, 100, 50, 51, 0, 0, 0, 128}))),
       4, 1, bytes({255, 255, 255, 255, 0, 0, 0, 255, 244, 224, 214, 255, 127, 127, 127, 255})},
      {"16-bit RGB",
       png_file(layout(2, 1, PNG_COLOR_TYPE_RGB, 16,
                     bytes({0xFF, 0xFF, 0x12, 0x34, 0, 0, 0x7F, 0x7F, 0, 0, 0xFF, 0xFF}))),
       2, 1, bytes({255, 0x12, 0, 255, 127, 0, 255, 255})},
      {"2-bit palette", png_file(palette), 4, 2,
       bytes({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,
              255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255})},
      {"palette with transparency",
       png_file(with_palette(layout(2, 1, PNG_COLOR_TYPE_PALETTE, 8, bytes({0, 1})),
                             bytes({255, 0, 0, 0, 0, 255}), bytes({128, 0}))),
       2, 1, bytes({255, 127, 127, 255, 255, 255, 255, 255})},
      {"1-bit grey", png_file(layout(9, 1, PNG_COLOR_TYPE_GRAY, 1, bytes({0xAA, 0x80}))), 9, 1,
       bytes({255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
              255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255,
              255, 255, 255, 255})},
      {"grey and alpha", png_file(layout(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, bytes({64, 0, 192, 255}))),
       2, 1, bytes({255, 255, 255, 255, 192, 192, 192, 255})},
      {"16-bit grey", png_file(layout(2, 1, PNG_COLOR_TYPE_GRAY, 16, bytes({0x12, 0x34, 0xFF, 0xFF}))),
       2, 1, bytes({0x12, 0x12, 0x12, 255, 255, 255, 255, 255})},
      {"RGB with a transparent colour",
       png_file(with_palette(layout(2, 1, PNG_COLOR_TYPE_RGB, 8, bytes({1, 2, 3, 4, 5, 6})), "",
                             bytes({0, 1, 0, 2, 0, 3}))),
       2, 1, bytes({255, 255, 255, 255, 4, 5, 6, 255})},
  };
  for (const PictureCase& c : cases) expect_stream(c);
}

TEST(HostPictureInputTest, PpmFilesBecomeTheirBitmapWithSamplesScaled) {
  const PictureCase cases[] = {
      {"P6 2 x 2", "P6\n2 2\n255\n" + bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 2, 2,
       bytes({0, 1, 2, 255, 3, 4, 5, 255, 6, 7, 8, 255, 9, 10, 11, 255})},
      {"P6 1 x 1, blank-separated", "P6 1 1 255 " + bytes({200, 100, 0}), 1, 1,
       bytes({200, 100, 0, 255})},
      {"P6 with comments, maxval 15",
       "P6 # made by hand\n3 # wide\n1\n15\n" + bytes({0, 7, 15, 15, 0, 7, 1, 2, 3}), 3, 1,
       bytes({0, 119, 255, 255, 255, 0, 119, 255, 17, 34, 51, 255})},
      {"P6 maxval 1", "P6 2 1 1\n" + bytes({0, 1, 0, 1, 1, 1}), 2, 1,
       bytes({0, 255, 0, 255, 255, 255, 255, 255})},
      {"P6 16-bit", "P6 1 2 65535\n" + bytes({0xFF, 0xFF, 0x12, 0x34, 0, 0, 0, 0, 0xFF, 0xFF, 0, 1}),
       1, 2, bytes({255, 18, 0, 255, 0, 255, 0, 255})},
      {"P3 with comments", "P3\n# plain\n2 1\n255\n255 0 0\n# second\n  0 128 255\n", 2, 1,
       bytes({255, 0, 0, 255, 0, 128, 255, 255})},
      {"P3 maxval 100", "P3 1 1 100 50 100 0", 1, 1, bytes({128, 255, 0, 255})},
  };
  for (const PictureCase& c : cases) expect_stream(c);
}

struct RefusalCase {
  const char* label;
  std::string file;
  std::string message;  // what follows "translate: IN: ", before the status
};

// A good 40 x 40 PNG cut off halfway through its picture data.
std::string truncated_png() {
  std::string noise;
  for (int i = 0; i < 40 * 40 * 3; i++) noise.push_back((char)((i * 7919) >> 3));
  std::string whole = png_file(layout(40, 40, PNG_COLOR_TYPE_RGB, 8, noise));
  return whole.substr(0, whole.size() / 2);
}

std::string broken_header_crc() {
  std::string file = png_file(layout(1, 1, PNG_COLOR_TYPE_RGB, 8, bytes({1, 2, 3})));
  file[29] ^= 0x01;  // the last byte of IHDR's CRC
  return file;
}

TEST(HostPictureInputTest, BrokenAndHostileFilesAreRefusedWithTheirReasonAndNoOut) {
  const std::string tooShort = "the file is too short for ";
  const RefusalCase cases[] = {
      {"PNG signature alone", "\x89PNG\r\n\x1a\n", "PNG: the file ends before its picture does"},
      {"PNG cut in its data", truncated_png(), "PNG: the file ends before its picture does"},
      {"PNG header CRC", broken_header_crc(), "PNG: IHDR: CRC error"},
      {"PNG width 0", handmade_png(0, 1, 8, 2, ""), "PNG: Invalid IHDR data (Image width is zero in IHDR)"},
      {"PNG width 2^31 - 1", handmade_png(0x7FFFFFFF, 1, 8, 2, ""),
       "PNG: Invalid IHDR data (Image width exceeds user limit in IHDR)"},
      {"PNG of 20000 x 20000", handmade_png(20000, 20000, 8, 2, ""),
       "PNG picture of 20000 x 20000 pixels is larger than translate takes"},
      {"PNG of 10000 x 10000 in 60 bytes", handmade_png(10000, 10000, 8, 2, "x"),
       "PNG: " + tooShort + "10000 x 10000 pixels"},
      {"PNG bit depth 3", handmade_png(1, 1, 3, 0, ""),
       "PNG: Invalid IHDR data (Invalid bit depth in IHDR)"},
      {"PNG data not deflate", handmade_png(2, 2, 8, 2, "not zlib data at all"),
       "PNG: IDAT: incorrect header check"},
      {"PPM samples cut short", "P6\n2 2\n255\n" + bytes({1, 2, 3, 4, 5}),
       "PPM: " + tooShort + "2 x 2 pixels"},
      {"PPM of 0 x 5", "P6 0 5 255\n", "PPM picture of 0 x 5 pixels has nothing in it"},
      {"PPM of 100000 x 100000", "P6 100000 100000 255\n",
       "PPM picture of 100000 x 100000 pixels is larger than translate takes"},
      {"PPM width of 11 digits", "P6 99999999999 1 255\n", "PPM: the width is far too large"},
      {"PPM negative width", "P6 -2 2 255\n", "PPM: the width is not a number"},
      {"PPM without maxval", "P6 2 2", "PPM: the file ends before its maxval"},
      {"PPM maxval 0", "P6 2 2 0\n", "PPM: maxval 0 is not between 1 and 65535"},
      {"PPM maxval 70000", "P6 2 2 70000\n", "PPM: maxval 70000 is not between 1 and 65535"},
      {"PPM maxval run into samples", "P6 1 1 255" + bytes({1, 2, 3}),
       "PPM: the maxval is not followed by white space"},
      {"P6 sample above maxval", "P6 1 1 15\n" + bytes({1, 200, 3}),
       "PPM: a sample of 200 is above the maxval 15"},
      {"P3 sample above maxval", "P3 1 1 255\n1 2 300\n",
       "PPM: a sample of 300 is above the maxval 255"},
      {"P3 sample not a number", "P3 1 1 255\n1 2 x3\n", "PPM: the sample is not a number"},
      {"P3 samples cut short", "P3 2 1 255\n1 2 3 4 5        \n",
       "PPM: the file ends before its sample"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.label);
    host_test::expect_bad_data_refusal(c.file, {"-t", "eps"}, "out", "in", c.message);
  }
}

TEST(HostPictureInputTest, APngBecomesEpsAndIsIdentifiedAsTheBitmapItBecomes) {
  TempDir dir;
  write_file(dir.file("photo.png"),
             png_file(layout(5, 3, PNG_COLOR_TYPE_RGB, 8, gradient_rgb(5, 3))));
  orvent_test::ProgramResult eps =
      run_translate({"-t", "eps", dir.file("photo.png"), dir.file("photo.eps")});
  ASSERT_EQ(eps.status, 0) << eps.err;
  std::string written = read_file(dir.file("photo.eps"));
  EXPECT_TRUE(host_test::starts_with(written, "%!PS-Adobe-2.0 EPSF-2.0\n")) << written;
  EXPECT_TRUE(host_test::contains(written, "%%BoundingBox: 0 0 5 3\n")) << written;
  // The last pixel, (4, 2): red 160, green 100, blue 72, in the writer's hexadecimal.
  EXPECT_TRUE(host_test::contains(written, "A06448")) << written;

  orvent_test::ProgramResult identified = run_translate({"-I", dir.file("photo.png")});
  ASSERT_EQ(identified.status, 0) << identified.err;
  EXPECT_TRUE(host_test::contains(identified.out, "type: 'bits'\n")) << identified.out;
}

TEST(HostPictureInputTest, AFileThatOnlyLooksLikeAPictureIsHandedOnAsItIs) {
  TempDir dir;
  // "P6" without white space after it is no PPM, and a PNG signature with one byte wrong no PNG.
  for (const char* content : {"P6x not a picture", "\x89PNG\r\n\x1a\x0b rest"}) {
    SCOPED_TRACE(content);
    write_file(dir.file("in"), content);
    orvent_test::ProgramResult result = run_translate({"-t", "bits", dir.file("in"), dir.file("out")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "translate: " + dir.file("in") + ": " + host_test::kUnknownKind + "\n");
  }
}

// A picture has one page: -p 1 is the picture, and any later page is no page of it, whatever
// is written, and nothing is.
TEST(HostPictureInputTest, APageBeyondAPicturesOnePageIsNoSuchPage) {
  TempDir dir;
  const std::pair<const char*, std::string> pictures[] = {
      {"in.png", png_file(layout(5, 3, PNG_COLOR_TYPE_RGB, 8, gradient_rgb(5, 3)))},
      {"in.ppm", "P6 2 1 255\n\x01\x02\x03\x04\x05\x06"},
      {"in.bits", host_test::sample_bitmap(3, 2)},
  };
  for (const auto& [name, content] : pictures) {
    SCOPED_TRACE(name);
    write_file(dir.file(name), content);
    for (const char* type : {"png", "bits", "eps"}) {
      SCOPED_TRACE(type);
      std::string out = dir.file(std::string("out.") + type);
      orvent_test::ProgramResult first = run_translate({"-p", "1", dir.file(name), out});
      EXPECT_EQ(first.status, 0) << first.err;
      EXPECT_TRUE(orvent_test::file_exists(out));
      unlink(out.c_str());
      orvent_test::ProgramResult second = run_translate({"-p", "2", dir.file(name), out});
      EXPECT_EQ(second.status, 1);
      EXPECT_EQ(second.err, "Orvent: There is no page 2: the picture has 1 page\ntranslate: " +
                                dir.file(name) + ": " + STATUS_TEXT(B_BAD_INDEX) + "\n");
      EXPECT_FALSE(orvent_test::file_exists(out));
    }
  }
}

}  // namespace
