// The host's font configuration stays out of the interpreter: a fonts.conf that the user keeps
// changes what Ghostscript draws where fontconfig reads it, and changes nothing a conversion
// draws.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reference_render.h"
#include "support/test_support.h"

namespace {

using orvent_test::TempDir;

// DejaVu Sans is not in Ghostscript's own font map, so the interpreter asks fontconfig for
// it; it is installed with the project (scripts/setup.sh).
constexpr char kDocument[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 40\n"
    "/DejaVuSans findfont 24 scalefont setfont 5 10 moveto (Hello, fonts) show showpage\n";

// Hides the DejaVu fonts from fontconfig, so that the interpreter draws another font instead.
constexpr char kFontsConf[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
    "<fontconfig><selectfont><rejectfont><glob>/usr/share/fonts/truetype/dejavu/*</glob>"
    "</rejectfont></selectfont></fontconfig>\n";

constexpr char kGhostscript[] = "/usr/bin/gs";
constexpr char kEnv[] = "/usr/bin/env";

// Where fontconfig looks for the user's configuration, below the home given to the run.
struct Placement {
  const char* file;   // relative to the home
  bool xdgConfigHome;  // $XDG_CONFIG_HOME is set (to HOME/xdg); otherwise it is unset
};

const Placement kPlacements[] = {
    {"xdg/fontconfig/fonts.conf", true},
    {".config/fontconfig/fonts.conf", false},
    {".fonts.conf", false},
};

// `command` run with HOME (and $XDG_CONFIG_HOME, or none) as the placement has them, and
// fontconfig's debugging switched on as a host might; its standard output.
std::string run_in_home(const Placement& placement, const TempDir& home,
                        std::vector<std::string> command, bool* ran) {
  std::vector<std::string> argv = {kEnv};
  if (!placement.xdgConfigHome) argv.insert(argv.end(), {"-u", "XDG_CONFIG_HOME"});
  argv.insert(argv.end(), command.begin(), command.end());
  std::vector<std::string> environment = {"HOME=" + home.path(), "FC_DEBUG=1024"};
  if (placement.xdgConfigHome) environment.push_back("XDG_CONFIG_HOME=" + home.file("xdg"));
  orvent_test::ProgramResult result = orvent_test::run_program(argv, environment);
  *ran = result.status == 0;
  EXPECT_TRUE(*ran) << result.err;
  return result.out;
}

std::string ghostscript_picture(const Placement& placement, const TempDir& home,
                                const std::string& document, bool* ran) {
  return run_in_home(placement, home,
                     {kGhostscript, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                      "-sDEVICE=ppmraw", "-sOutputFile=-", document},
                     ran);
}

std::string translate_picture(const Placement& placement, const TempDir& home,
                              const std::string& document, bool* ran) {
  return run_in_home(placement, home,
                     {orvent_test::build_dir() + "/translate", "-t", "bits", document, "-"}, ran);
}

// Plain rendering, as gs draws without its anti-aliasing options, wherever translate looks.
void write_plain_settings(const TempDir& home) {
  for (const char* directory : {"xdg", ".config"}) {
    std::filesystem::create_directories(home.file(directory));
    orvent_test::write_file(home.file(std::string(directory) + "/Orvent_Settings"),
                            "resample = 0\n");
  }
}

// Each placement is first shown to change what gs draws, so that the same file left
// unchanged what translate draws only because it did not reach the interpreter; and what
// translate draws is gs's picture without the file, so the interpreter found the font.
TEST(HostFontConfigurationTest, AUsersFontsConfLeavesThePixelsUnchanged) {
  if (access(kGhostscript, X_OK) != 0) GTEST_SKIP() << kGhostscript << " is not installed";
  TempDir scratch;
  std::string document = scratch.file("dejavu.eps");
  orvent_test::write_file(document, kDocument);
  Picture reference;
  ASSERT_TRUE(reference_render(document, &reference));
  for (const Placement& placement : kPlacements) {
    SCOPED_TRACE(placement.file);
    TempDir home;
    write_plain_settings(home);
    bool ran = false;
    std::string gsBefore = ghostscript_picture(placement, home, document, &ran);
    ASSERT_TRUE(ran);
    std::string ours = translate_picture(placement, home, document, &ran);
    ASSERT_TRUE(ran);
    Picture picture;
    ASSERT_TRUE(picture_of_stream(ours, &picture));
    EXPECT_EQ(compare(picture, reference, 0).differing, 0u);

    std::string conf = home.file(placement.file);
    std::filesystem::create_directories(std::filesystem::path(conf).parent_path());
    orvent_test::write_file(conf, kFontsConf);
    std::string gsAfter = ghostscript_picture(placement, home, document, &ran);
    ASSERT_TRUE(ran);
    ASSERT_NE(gsAfter, gsBefore) << "this fonts.conf does not change what gs draws";
    std::string oursAfter = translate_picture(placement, home, document, &ran);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(oursAfter == ours) << "the user's fonts.conf changed the pixels";
  }
}

}  // namespace
