// What OUT becomes: without -t its extension decides, from one table of what translate
// writes; an extension it cannot write is refused with that table; .ppm is a binary PPM
// that the netpbm tools read.
#include <gtest/gtest.h>
#include <GraphicsDefs.h>
#include <unistd.h>

#include "picture_files.h"
#include "support/bitmap_stream.h"
#include "translate_program.h"

namespace {

using host_test::bytes;
using host_test::directory_entries;
using host_test::run_translate;
using host_test::sample_bitmap;
using host_test::starts_with;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

using Names = std::vector<std::string>;

struct ExtensionCase {
  const char* out;
  std::string front;  // how the written file begins
};

TEST(HostOutputKindTest, TheExtensionDecidesWhatIsWritten) {
  const ExtensionCase cases[] = {
      {"x.png", "\x89PNG\r\n"}, {"x.PNG", "\x89PNG\r\n"},
      {"x.ppm", "P6\n4 3\n255\n"}, {"x.Ppm", "P6\n4 3\n255\n"},
      {"x.eps", "%!PS-Adobe-2.0 EPSF-2.0\n"}, {"x.EPS", "%!PS-Adobe-2.0 EPSF-2.0\n"},
      {"x.bits", "bits"}, {"x", "bits"}, {".hidden", "bits"}, {"dir.d/x", "bits"},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.out);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("dir.d").c_str(), 0755), 0);
    write_file(dir.file("in"), sample_bitmap(4, 3));
    orvent_test::ProgramResult result = run_translate({dir.file("in"), dir.file(c.out)});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(starts_with(read_file(dir.file(c.out)), c.front))
        << read_file(dir.file(c.out)).substr(0, 24);
  }
}

// Once a Be bitmap stream under a name that promised a JPEG; an explicit -t still wins.
TEST(HostOutputKindTest, AnExtensionTranslateCannotWriteIsRefusedWithWhatItCanWrite) {
  for (const char* out : {"tiger.jpg", "tiger.tiff", "tiger.JPEG", "a.b/tiger.gif"}) {
    SCOPED_TRACE(out);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("a.b").c_str(), 0755), 0);
    write_file(dir.file("in"), sample_bitmap(2, 2));
    orvent_test::ProgramResult result = run_translate({dir.file("in"), dir.file(out)});
    EXPECT_EQ(result.status, 1);
    std::string extension = std::string(out).substr(std::string(out).rfind('.'));
    EXPECT_EQ(result.err, "translate: " + dir.file(out) + ": translate does not write " +
                              extension + " files; it writes .png, .ppm, .eps and .bits (or give -t)\n");
    EXPECT_EQ(directory_entries(dir.path()), (Names{"a.b", "in"}));
    EXPECT_EQ(directory_entries(dir.file("a.b")), Names{});
  }
  TempDir dir;
  std::string bitmap = sample_bitmap(2, 2);
  write_file(dir.file("in"), bitmap);
  ASSERT_EQ(run_translate({"-t", "bits", dir.file("in"), dir.file("raw.jpg")}).status, 0);
  EXPECT_TRUE(read_file(dir.file("raw.jpg")) == bitmap);
}

struct PpmCase {
  const char* label;
  std::string bitmap;
  std::string ppm;  // the whole file
};

TEST(HostOutputKindTest, APpmHoldsThePixelsInTheirOrderAndTransparencyOverWhite) {
  // Blue, green, red, alpha in the stream; red, green, blue in the file.
  const std::string opaque = bytes({1, 2, 3, 0, 4, 5, 6, 9, 7, 8, 9, 0, 10, 11, 12, 0});
  // Clear, solid, half and a fifth: white, the colour, and laid over white in between.
  const std::string translucent = bytes({0, 0, 0, 0, 30, 20, 10, 255, 0, 0, 0, 128, 50, 100, 200, 51});
  const PpmCase cases[] = {
      {"2 x 2, alpha ignored", orvent_test::bitmap_stream(2, 2, opaque),
       "P6\n2 2\n255\n" + bytes({3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10})},
      {"4 x 1 RGBA over white", orvent_test::bitmap_stream(4, 1, translucent, B_RGBA32),
       "P6\n4 1\n255\n" + bytes({255, 255, 255, 10, 20, 30, 127, 127, 127, 244, 224, 214})},
  };
  for (const PpmCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir.file("in"), c.bitmap);
    orvent_test::ProgramResult result = run_translate({dir.file("in"), dir.file("out.ppm")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir.file("out.ppm")), c.ppm);
    // And read back by the host's own PPM reader, the same pixels come out opaque.
    ASSERT_EQ(run_translate({"-t", "ppm", dir.file("out.ppm"), dir.file("again")}).status, 0);
    EXPECT_EQ(read_file(dir.file("again")), c.ppm);
  }
}

TEST(HostOutputKindTest, NetpbmReadsThePpm) {
  if (access("/usr/bin/pamfile", X_OK) != 0) GTEST_SKIP() << "netpbm is not installed";
  TempDir dir;
  write_file(dir.file("in"), sample_bitmap(300, 200));
  ASSERT_EQ(run_translate({dir.file("in"), dir.file("out.ppm")}).status, 0);
  orvent_test::ProgramResult described = orvent_test::run_program({"/usr/bin/pamfile", dir.file("out.ppm")});
  ASSERT_EQ(described.status, 0) << described.err;
  EXPECT_TRUE(host_test::contains(described.out, "PPM raw, 300 by 200  maxval 255")) << described.out;
}

}  // namespace
