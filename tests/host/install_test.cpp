// cmake --install into a fresh prefix, which is then moved elsewhere: the programs, the kit,
// the Ghostscript adapter and its worker still find each other there, through their relative
// run paths alone, and convert files.
#include <gtest/gtest.h>
#include <stdio.h>

#include "picture_files.h"
#include "translate_program.h"

namespace {

using host_test::contains;
using orvent_test::file_exists;
using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

// Without ORVENT_LIB_DIR, whatever the test's environment holds: the installation alone.
orvent_test::ProgramResult run_installed(const std::string& program,
                                         const std::vector<std::string>& arguments) {
  // env drops the variable and then runs the program in its own place, so the status and output
  // that come back are the program's. bin("translate") with {"-l"} is run as env -u ORVENT_LIB_DIR
  // .../translate -l.
  std::vector<std::string> argv = {"/usr/bin/env", "-u", "ORVENT_LIB_DIR", program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return orvent_test::run_program(argv);
}

// One installation serves all the tests here: it is made and moved once, before the first of them,
// and the statics below carry the result. The tests only read the tree and write into directories
// of their own, so their order does not matter.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fRoot = new TempDir;
    std::string first = fRoot->file("first");
    fInstall = orvent_test::run_program(
        {HOST_CMAKE_COMMAND, "--install", orvent_test::build_dir(), "--prefix", first});
    fPrefix = fRoot->file("moved");
    // The move is tried only after a successful install. It leaves nothing at the first path, so a
    // run path that still pointed there would find nothing; both names lie in one directory, as
    // rename cannot cross file systems.
    fMoved = fInstall.status == 0 && rename(first.c_str(), fPrefix.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete fRoot;
    fRoot = nullptr;
  }
  void SetUp() override {
    // SetUpTestSuite only records what happened. A fatal failure here keeps the test's body from
    // running on a missing tree, and each test shows the installer's own output.
    ASSERT_EQ(fInstall.status, 0) << fInstall.out << fInstall.err;
    ASSERT_TRUE(fMoved);
  }
  static std::string bin(const std::string& leaf) {
    return fPrefix + "/" + HOST_INSTALL_BINDIR + "/" + leaf;
  }

  static TempDir* fRoot;
  static orvent_test::ProgramResult fInstall;
  static std::string fPrefix;
  static bool fMoved;
};

TempDir* InstallTest::fRoot = nullptr;
orvent_test::ProgramResult InstallTest::fInstall;
std::string InstallTest::fPrefix;
bool InstallTest::fMoved = false;

TEST_F(InstallTest, EveryPieceLandsInItsPlace) {
  const std::string lib = fPrefix + "/" + HOST_INSTALL_LIBDIR + "/";
  const std::string man = fPrefix + "/" + HOST_INSTALL_MANDIR + "/man1/";
  for (const std::string& path :
       {bin("translate"), bin("Orvent"), lib + "liborvent_kit.so", lib + "libgs.so",
        lib + "orvent_gs_worker", man + "translate.1", man + "Orvent.1"})
    EXPECT_TRUE(file_exists(path)) << path;
}

TEST_F(InstallTest, TheInstalledAddOnFindsItsGhostscriptAdapter) {
  orvent_test::ProgramResult info = run_installed(bin("Orvent"), {"-i"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_TRUE(contains(info.out, "libgs.so detected - (E)PS input available\n")) << info.out;

  // No -a is given, so the first name listed shows which add-on translate picks by itself.
  orvent_test::ProgramResult listed = run_installed(bin("translate"), {"-l"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(host_test::starts_with(listed.out, "name: Orvent\n")) << listed.out;
}

TEST_F(InstallTest, TheInstalledTranslateWritesEps) {
  TempDir dir;
  write_file(dir.file("in.bits"), host_test::sample_bitmap(6, 4));
  orvent_test::ProgramResult result =
      run_installed(bin("translate"), {"-t", "eps", dir.file("in.bits"), dir.file("out.eps")});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string eps = read_file(dir.file("out.eps"));
  // The 6 by 4 bitmap gets a box of 6 by 4 points, one for each pixel.
  EXPECT_TRUE(host_test::starts_with(eps, "%!PS-Adobe-2.0 EPSF-2.0\n")) << eps.substr(0, 60);
  EXPECT_TRUE(contains(eps, "%%BoundingBox: 0 0 6 4\n"));
}

TEST_F(InstallTest, TheInstalledTranslateRendersACorpusEpsThroughGhostscript) {
  std::string in = orvent_test::corpus_file("ridt91.eps");
  SKIP_WITHOUT_CORPUS(in);
  TempDir dir;
  // With -o and no -t, the output keeps the input's name with the extension png: ridt91.eps gives
  // ridt91.png.
  orvent_test::ProgramResult result =
      run_installed(bin("translate"), {"-o", dir.path(), in});
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  host_test::DecodedPng decoded = host_test::decode_png(read_file(dir.file("ridt91.png")));
  ASSERT_TRUE(decoded.ok);
  // %%BoundingBox: 0 0 380 200
  EXPECT_EQ(decoded.width, 380);
  EXPECT_EQ(decoded.height, 200);
  // Not a blank page: some pixel is not white.
  EXPECT_NE(decoded.rgba.find_first_not_of('\xFF'), std::string::npos);
}

}  // namespace
