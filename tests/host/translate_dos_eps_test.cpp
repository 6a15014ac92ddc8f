// EPS files with a DOS binary header: the host hands the add-on the PostScript section alone,
// and refuses a header whose section does not lie inside the file.
#include <gtest/gtest.h>

#include "picture_files.h"
#include "translate_program.h"

namespace {

using host_test::dos_eps_file;
using host_test::DosEps;
using host_test::run_translate;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

// Environment entry for the runs that identify or render a document; the copies to EPS in these
// tests are run without it.
const std::string kWithFakeLibrary = host_test::fake_library_entry();

// Sets the PostScript alone, so the preview, offset and length keep the defaults of DosEps.
DosEps sample() { return DosEps{host_test::sample_postscript()}; }

TEST(HostDosEpsTest, ThePostScriptSectionIsIdentifiedAndCopiedAlone) {
  TempDir dir;
  write_file(dir.file("in.eps"), dos_eps_file(sample()));
  orvent_test::ProgramResult identified =
      run_translate({"-I", dir.file("in.eps")}, {kWithFakeLibrary});
  ASSERT_EQ(identified.status, 0) << identified.err;
  EXPECT_TRUE(host_test::contains(identified.out, "type: 'EPS '\n")) << identified.out;

  // Source and target are both EPS here, so the section must come out byte for byte: a header or
  // preview byte left in the output would fail the comparison below.
  orvent_test::ProgramResult copied =
      run_translate({"-t", "eps", dir.file("in.eps"), dir.file("plain.eps")});
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(read_file(dir.file("plain.eps")), host_test::sample_postscript());
}

TEST(HostDosEpsTest, ASectionAfterThePreviewIsFoundByItsOffset) {
  TempDir dir;
  // 3 + 40 = 43 bytes, which puts the PostScript at offset 30 + 43 = 73. Code that took the
  // section to start right behind the 30-byte header would copy the preview instead.
  std::string preview = "II*" + std::string(40, '\x7f');
  std::string postScript = host_test::sample_postscript();
  // The file's first section is the preview here; the header points behind it.
  DosEps behind{preview, postScript, 30 + (long long)preview.size(), (long long)postScript.size()};
  write_file(dir.file("in.eps"), dos_eps_file(behind));
  orvent_test::ProgramResult copied =
      run_translate({"-t", "eps", dir.file("in.eps"), dir.file("plain.eps")});
  ASSERT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(read_file(dir.file("plain.eps")), postScript);
}

// Rendered, the section is a document like any other: the same bitmap as the plain file.
TEST(HostDosEpsTest, TheSectionRendersAsThePlainDocument) {
  TempDir dir;
  write_file(dir.file("dos.eps"), dos_eps_file(sample()));
  write_file(dir.file("plain.eps"), host_test::sample_postscript());
  for (const char* name : {"dos", "plain"}) {
    std::string in = dir.file(std::string(name) + ".eps");
    std::string out = dir.file(std::string(name) + ".bits");
    orvent_test::ProgramResult result = run_translate({"-t", "bits", in, out}, {kWithFakeLibrary});
    ASSERT_EQ(result.status, 0) << result.err;
  }
  // Compared inside EXPECT_TRUE so that a failure does not print two binary bitmaps.
  EXPECT_TRUE(read_file(dir.file("dos.bits")) == read_file(dir.file("plain.bits")));
}

// Holds finished bytes rather than a DosEps, so that a case can also cut the file after it is
// built.
struct HeaderCase {
  const char* label;
  std::string file;
  std::string message;  // after "translate: IN: DOS EPS header: "
};

TEST(HostDosEpsTest, ASectionOutsideTheFileIsRefused) {
  const std::string postScript = host_test::sample_postscript();
  const long long size = 30 + (long long)postScript.size() + 20;  // with the 20-byte preview
  // Takes offset then length, as the header fields are given below, while the message names the
  // length first.
  auto outside = [&](long long offset, long long length) {
    return "the PostScript section (" + std::to_string(length) + " bytes at " +
           std::to_string(offset) + ") lies outside the file of " + std::to_string(size) +
           " bytes";
  };
  // The first row ends at 30 + size - 29 = size + 1, one byte too far; the second starts exactly
  // at the end. Bytes 4 to 13 exist in the file but belong to the header. 0xFFFFFFF0 + 0x20 is
  // 0x100000010, which 32-bit arithmetic would wrap to 16, a sum that seems to fit, so the check
  // needs a wider type. An empty section at 30 is within bounds and has its own message, as has a
  // file of 12 bytes, too short for the offset and length to be judged.
  const HeaderCase cases[] = {
      {"length past the end", dos_eps_file({postScript, DosEps().preview, 30, size - 29}),
       outside(30, size - 29)},
      {"offset past the end", dos_eps_file({postScript, DosEps().preview, size, 1}),
       outside(size, 1)},
      {"offset inside the header", dos_eps_file({postScript, DosEps().preview, 4, 10}),
       outside(4, 10)},
      {"sum beyond 32 bits",
       dos_eps_file({postScript, DosEps().preview, 0xFFFFFFF0LL, 0x20}),
       outside(0xFFFFFFF0LL, 0x20)},
      {"both at their largest",
       dos_eps_file({postScript, DosEps().preview, 0xFFFFFFFFLL, 0xFFFFFFFFLL}),
       outside(0xFFFFFFFFLL, 0xFFFFFFFFLL)},
      {"empty section", dos_eps_file({postScript, DosEps().preview, 30, 0}),
       "the PostScript section is empty"},
      {"header cut short", dos_eps_file(sample()).substr(0, 12),
       "the file ends inside its header"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.label);
    host_test::expect_bad_data_refusal(c.file, {"-t", "eps"}, "out", "in",
                                       "DOS EPS header: " + c.message);
  }
}

}  // namespace
