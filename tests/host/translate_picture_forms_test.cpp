// What translate makes of pictures with the forms and sizes people meet: grey and black-and-
// white netpbm files, a PNG's resolution carried into the EPS box and into a PNG written,
// the compact EPS forms from a picture file (which the add-on reads twice), and PostScript
// that is no EPS file kept from an EPS name.
#include <gtest/gtest.h>
#include <png.h>

#include "picture_files.h"
#include "translate_program.h"

namespace {

using host_test::contains;
using host_test::png_chunk;
using host_test::bytes;
using host_test::png_file;
using host_test::PngLayout;
using host_test::run_translate;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;


// Grey levels as opaque red, green, blue, alpha.
std::string greys(std::initializer_list<int> levels) {
  std::string rgba;
  for (int level : levels) rgba += bytes({level, level, level, 255});
  return rgba;
}

std::string translated(const std::vector<std::string>& arguments, const std::string& out,
                       const std::vector<std::string>& environment = {}) {
  orvent_test::ProgramResult result = run_translate(arguments, environment);
  EXPECT_EQ(result.status, 0) << result.err;
  return read_file(out);
}

TEST(HostPictureFormsTest, GreyAndBlackAndWhiteNetpbmFilesBecomeOpaqueGreyBitmaps) {
  struct Case {
    const char* label;
    std::string file;
    int width, height;
    std::string rgba;
  };
  const Case cases[] = {
      {"P5 2 x 2", "P5\n2 2\n255\n" + bytes({0, 64, 128, 255}), 2, 2, greys({0, 64, 128, 255})},
      {"P5 maxval 15", "P5 3 1 15\n" + bytes({0, 7, 15}), 3, 1, greys({0, 119, 255})},
      {"P5 16-bit", "P5 2 1 65535\n" + bytes({0x12, 0x34, 0xFF, 0xFF}), 2, 1, greys({18, 255})},
      {"P2 with a comment", "P2\n# plain grey\n3 1\n100\n0 50 100\n", 3, 1, greys({0, 128, 255})},
      // Ten pixels a row: two bytes, the last six bits of the second only padding.
      {"P4 10 x 2", "P4\n10 2\n" + bytes({0xA0, 0xFF, 0x00, 0x40}), 10, 2,
       greys({0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255,
              255, 0})},
      {"P1 spaced", "P1\n3 2\n1 0 1\n0 1 0\n", 3, 2, greys({0, 255, 0, 255, 0, 255})},
      {"P1 run together", "P1 4 1 0110", 4, 1, greys({255, 0, 0, 255})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir.file("in"), c.file);
    std::string stream = translated({"-t", "bits", dir.file("in"), dir.file("out")}, dir.file("out"));
    EXPECT_TRUE(stream == host_test::bitmap_of_rgba(c.width, c.height, c.rgba))
        << "not the " << c.width << " x " << c.height << " grey bitmap";
  }
}

TEST(HostPictureFormsTest, BrokenGreyAndBlackAndWhiteFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* label;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"P5 cut short", "P5 4 4 255\n" + bytes({1, 2, 3}), "PGM: the file is too short for 4 x 4 pixels"},
      {"P5 sample above maxval", "P5 1 1 15\n" + bytes({16}), "PGM: a sample of 16 is above the maxval 15"},
      {"P2 not a number", "P2 1 1 255\nx\n", "PGM: the sample is not a number"},
      {"P4 cut short", "P4 10 2\n" + bytes({0xFF, 0xFF, 0xFF}), "PBM: the file is too short for 10 x 2 pixels"},
      {"P1 sample 2", "P1 2 1 0 2", "PBM: a sample is not 0 or 1"},
      {"P1 cut short", "P1 3 1 0 1    ", "PBM: the file ends before its sample"},
      {"PBM of 0 x 3", "P4 0 3\n", "PBM picture of 0 x 3 pixels has nothing in it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host_test::expect_bad_data_refusal(c.file, {"-t", "eps"}, "out", "in", c.message);
  }
}

// 20 x 10 pixels at 144 dpi (5669 pixels a metre) are 10 x 5 points; at 360 dpi (14173, which
// only 360 whole dots per inch give) 36 x 18 pixels are 7.2 x 3.6 points, not a hair more.
TEST(HostPictureFormsTest, APngsResolutionGivesTheEpsBoxInPoints) {
  struct Case {
    const char* label;
    int width, height;
    unsigned perMetre;
    std::vector<std::string> options;
    std::string box;
    std::string hiRes;  // "" where the box is the picture's size
  };
  const Case cases[] = {
      {"144 dpi", 20, 10, 5669, {"-t", "eps"}, "0 0 10 5", "0 0 10 5"},
      {"144 dpi, Level 3", 20, 10, 5669, {"--eps-level", "3"}, "0 0 10 5", "0 0 10 5"},
      {"360 dpi, Level 2", 36, 18, 14173, {"--eps-level", "2"}, "0 0 8 4", "0 0 7.2 3.6"},
      {"-r says the resolution instead", 20, 10, 5669, {"-r", "72", "-t", "eps"}, "0 0 20 10", ""},
      {"no pHYs: a pixel is a point", 20, 10, 0, {"-t", "eps"}, "0 0 20 10", ""},
      {"a pHYs of no picture's resolution", 20, 10, 10, {"--eps-level", "3"}, "0 0 20 10", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    PngLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.rows = std::string((size_t)c.width * c.height * 3, '\x50');
    layout.pixelsPerMetre = c.perMetre;
    write_file(dir.file("in.png"), png_file(layout));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {dir.file("in.png"), dir.file("out.eps")});
    std::string eps = translated(arguments, dir.file("out.eps"));
    EXPECT_TRUE(contains(eps, "%%BoundingBox: " + c.box + "\n")) << eps.substr(0, 300);
    EXPECT_EQ(contains(eps, "%%HiResBoundingBox:"), !c.hiRes.empty()) << eps.substr(0, 300);
    if (!c.hiRes.empty()) {
      EXPECT_TRUE(contains(eps, "%%HiResBoundingBox: " + c.hiRes + "\n"));
    }
  }
}

std::string pixels_per_metre(unsigned value) {
  return bytes({(int)(value >> 24), (int)(value >> 16 & 255), (int)(value >> 8 & 255),
                (int)(value & 255)});
}
std::string phys_of(unsigned perMetre) {
  return pixels_per_metre(perMetre) + pixels_per_metre(perMetre) + "\x01";
}

// A rendered page tells the resolution it was rendered at; a picture file its own; a bitmap
// stream and a page fitted into --size none. Every PNG written says it is sRGB.
TEST(HostPictureFormsTest, APngWrittenTellsItsResolutionAndColourSpace) {
  const std::string fake = host_test::fake_library_entry();
  struct Case {
    const char* label;
    std::string in;  // the file's leaf, written below
    std::vector<std::string> options;
    unsigned perMetre;  // 0: no pHYs
  };
  const Case cases[] = {
      {"a page at 72 dpi", "doc.ps", {}, 2835},
      {"a page at 150 dpi", "doc.ps", {"-r", "150"}, 5906},
      {"a page fitted into a size", "doc.ps", {"--size", "40x40"}, 0},
      {"a PNG of 144 dpi", "in.png", {}, 5669},
      {"a bitmap stream", "in.bits", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir.file("doc.ps"), host_test::sample_postscript());
    write_file(dir.file("in.bits"), host_test::sample_bitmap(3, 2));
    PngLayout layout;
    layout.pixelsPerMetre = 5669;
    layout.rows = "\x01\x02\x03";
    write_file(dir.file("in.png"), png_file(layout));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {dir.file(c.in), dir.file("out.png")});
    std::string png = translated(arguments, dir.file("out.png"), {fake});
    bool hasPhys = false, hasSrgb = false;
    std::string phys = png_chunk(png, "pHYs", &hasPhys);
    EXPECT_EQ(hasPhys, c.perMetre != 0);
    if (c.perMetre != 0) {
      EXPECT_TRUE(phys == phys_of(c.perMetre));
    }
    EXPECT_TRUE(png_chunk(png, "sRGB", &hasSrgb) == std::string(1, '\0'));
    EXPECT_TRUE(hasSrgb);
  }
}

// The compact forms look at the pixels before they write them, so the add-on reads a picture
// file's stream twice: the EPS is the one its bitmap stream gives, whatever the file.
TEST(HostPictureFormsTest, ACompactEpsOfAPictureFileIsTheOneOfItsBitmap) {
  std::string noise;
  for (int i = 0; i < 60 * 50 * 3; i++) noise.push_back((char)((i * 7919) >> 3));
  std::string grey;
  for (int i = 0; i < 60 * 50; i++) grey.push_back((char)(i * 13));
  PngLayout colour, gray, interlaced, bilevel;
  colour.width = gray.width = bilevel.width = 60;
  colour.height = gray.height = bilevel.height = 50;
  colour.rows = noise;
  gray.colorType = PNG_COLOR_TYPE_GRAY;
  gray.rows = grey;
  interlaced = colour;
  interlaced.interlaced = true;
  bilevel.colorType = PNG_COLOR_TYPE_GRAY;
  bilevel.depth = 1;
  bilevel.rows = grey.substr(0, 8 * 50);  // 8 bytes of 60 bits a row
  const std::pair<const char*, std::string> files[] = {
      {"colour PNG", png_file(colour)},
      {"grey PNG", png_file(gray)},
      {"interlaced PNG", png_file(interlaced)},
      {"1-bit PNG", png_file(bilevel)},
      {"PPM", "P6 60 50 255\n" + noise},
      {"PGM", "P5 60 50 255\n" + grey},
  };
  for (const auto& [label, file] : files)
    for (const char* level : {"2", "3"}) {
      SCOPED_TRACE(testing::Message() << label << ", level " << level);
      TempDir dir;
      write_file(dir.file("in"), file);
      translated({"-t", "bits", dir.file("in"), dir.file("in.bits")}, dir.file("in.bits"));
      std::string fromFile = translated({"--eps-level", level, dir.file("in"), dir.file("a.eps")},
                                        dir.file("a.eps"));
      std::string fromBitmap = translated(
          {"--eps-level", level, dir.file("in.bits"), dir.file("b.eps")}, dir.file("b.eps"));
      EXPECT_TRUE(contains(fromFile, "%%LanguageLevel: " + std::string(level) + "\n"));
      EXPECT_TRUE(fromFile == fromBitmap) << "the EPS differs from the bitmap's";
    }
}

// A file whose fault shows only once its rows are read is refused all the same, in the host's
// words alone, whatever is made of it and however often the add-on reads it.
TEST(HostPictureFormsTest, AFaultAmongTheRowsRefusesTheFileWhateverIsMade) {
  std::string noise;
  for (int i = 0; i < 40 * 40 * 3; i++) noise.push_back((char)((i * 7919) >> 3));
  PngLayout layout;
  layout.width = layout.height = 40;
  layout.rows = noise;
  std::string whole = png_file(layout);
  const std::string cut = whole.substr(0, whole.size() / 2);
  std::string pgm = "P5 40 40 9\n" + std::string(40 * 40, '\x03');
  pgm[pgm.size() - 7] = 10;
  struct Case {
    std::vector<std::string> options;
    const char* out;
  };
  const Case cases[] = {
      {{"--eps-level", "3"}, "out.eps"}, {{"--eps-level", "2"}, "out.eps"},
      {{}, "out.png"},                   {{}, "out.ppm"},
      {{"-t", "bits"}, "out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    host_test::expect_bad_data_refusal(cut, c.options, c.out, "in",
                                       "PNG: the file ends before its picture does");
    host_test::expect_bad_data_refusal(pgm, c.options, c.out, "in",
                                       "PGM: a sample of 10 is above the maxval 9");
  }
}

TEST(HostPictureFormsTest, AnEpsLevelThatIsNoFormIsAUsageError) {
  for (const char* value : {"1", "4", "0", "3x", ""}) {
    SCOPED_TRACE(value);
    orvent_test::ProgramResult result = run_translate({"--eps-level", value, "in", "out.eps"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(host_test::lines_of(result.err).at(0),
              "translate: --eps-level takes 2 or 3, not \"" + std::string(value) + "\"");
  }
}

// PostScript of pages, or without a bounding box, copied as it is under an .eps name would
// be no EPS file; -t eps says a copy is wanted all the same.
TEST(HostPictureFormsTest, PostScriptThatIsNoEpsIsNotCopiedUnderAnEpsNameUnlessAskedFor) {
  const std::string pages = "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\nshowpage\nshowpage\n";
  const std::string boxless = "%!PS-Adobe-3.0 EPSF-3.0\n%%Pages: 1\n%%EndComments\nshowpage\n";
  const std::string boxAfterComments =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n%%BoundingBox: 0 0 1 1\nshowpage\n";
  for (const std::string& document : {pages, boxless, boxAfterComments}) {
    SCOPED_TRACE(document.substr(0, document.find('\n', 16)));
    TempDir dir;
    write_file(dir.file("doc.ps"), document);
    orvent_test::ProgramResult refused = run_translate({dir.file("doc.ps"), dir.file("doc.eps")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "translate: " + dir.file("doc.ps") +
                               ": is PostScript but no EPS file (its first line says no EPSF, or "
                               "it has no %%BoundingBox), so it is not copied under an EPS name; "
                               "give -t eps to copy it all the same\n");
    EXPECT_EQ(host_test::directory_entries(dir.path()), std::vector<std::string>{"doc.ps"});
    EXPECT_TRUE(translated({"-t", "eps", dir.file("doc.ps"), dir.file("doc.eps")},
                           dir.file("doc.eps")) == document);
  }
  TempDir dir;
  const std::string eps = "%!PS-Adobe-2.0 EPSF-1.2\r%%Creator: x\r%%BoundingBox: 0 0 5 5\r";
  write_file(dir.file("doc.ps"), eps);
  EXPECT_TRUE(translated({dir.file("doc.ps"), dir.file("doc.eps")}, dir.file("doc.eps")) == eps);
}

}  // namespace
