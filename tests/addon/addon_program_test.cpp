// build/Orvent started as a program.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/expected_identity.h"
#include "support/test_support.h"

namespace {

using orvent_test::build_dir;
using orvent_test::ProgramResult;
using orvent_test::read_file;
using orvent_test::run_program;
using orvent_test::TempDir;
using orvent_test::write_file;

// The option lines only: the "Usage:" line above them holds the program's path, so the test that
// needs it builds it at run time.
const std::string kUsage =
    "    -v, --version   Print version information and exit\n"
    "    -i, --info      Print copyright information and exit\n"
    "    -s, --settings  Print current settings and exit\n"
    "    -h, --help      Print this text and exit\n"
    "    <none>          Open Settings Window\n";

// The -v line, with the version the add-on exports.
std::string version_line() {
  // "%f" prints six decimals, so an exported version of 31 is expected as "0.310000".
  return "Orvent version " + orvent_test::shown_version(orvent_test::addon_version(), "%f") + "\n";
}

// Each test gets its own pair of fresh directories, so neither the user's settings nor an
// installed library can change the output; runs within one test share them.
class AddonProgramTest : public testing::Test {
 protected:
  ProgramResult Run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
    arguments.insert(arguments.begin(), build_dir() + "/Orvent");
    // The test's own entries come last and win.
    environment.insert(environment.begin(), {"XDG_CONFIG_HOME=" + fConfig.path(),
                                             "ORVENT_LIB_DIR=" + fNoLibrary.path()});
    return run_program(arguments, environment);
  }
  TempDir fConfig, fNoLibrary;
};

TEST_F(AddonProgramTest, VersionThenSettings) {
  // Output follows the order of the options; another test gives these two the other way round.
  // With no settings file the start-up values show: origin 0,0, resample 4, text_only 0.
  ProgramResult result = Run({"-v", "-s"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, version_line() +
                            "Window Position = (0, 0)\n"
                            "Anti-Aliasing resample size = 4\n"
                            "Anti-Alias text and graphics\n");
  // A settings file that cannot be opened is passed over without a message.
  EXPECT_EQ(result.err, "");
}

TEST_F(AddonProgramTest, EveryUnknownArgumentPrintsTheUsage) {
  std::string program = build_dir() + "/Orvent";
  // Options match whole and by case, so "--Version" and the joined "-vs" are unknown. Six
  // arguments give six usages, since none of them ends the run.
  ProgramResult result = Run({"-x", "--Version", "-vs", "", "-h", "--help"});
  EXPECT_EQ(result.status, 0);
  std::string usage = "Usage: " + program + " [options]\n" + kUsage;
  EXPECT_EQ(result.out, usage + usage + usage + usage + usage + usage);
}

TEST_F(AddonProgramTest, InfoSaysWhetherTheLibraryLoads) {
  ProgramResult missing = Run({"--info"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out.substr(0, 7), "Orvent\n");
  EXPECT_NE(missing.out.find("Dozud Ivuredov"), std::string::npos);
  // The search for the line break starts at size - 2 to pass over the one that ends the output.
  // For "a\nb\n", of size 4, it starts at 2, finds the break at 1 and leaves "b\n".
  EXPECT_EQ(missing.out.substr(missing.out.rfind('\n', missing.out.size() - 2) + 1),
            "libgs.so not found - (E)PS input not available\n");
  ProgramResult present = Run({"-i"}, {"ORVENT_LIB_DIR=" + std::string(getenv("ORVENT_FAKE_GSDLL_DIR"))});
  EXPECT_EQ(present.out.substr(present.out.rfind('\n', present.out.size() - 2) + 1),
            "libgs.so detected - (E)PS input available\n");
}

// After the library's line, the sandbox its interpreter runs in, as the library tells it;
// nothing where the library cannot tell.
TEST_F(AddonProgramTest, InfoSaysWhatSandboxTheInterpreterRunsIn) {
  const std::string detected = "libgs.so detected - (E)PS input available\n";
  // Two sums of bits, the layers in force and those missing. In "12 3", 12 is 4 + 8, landlock and
  // seccomp, and 3 is 1 + 2, the namespaces and tmpfs listed as absent.
  const std::pair<const char*, std::string> cases[] = {
      {"15 0", detected + "sandbox: namespaces, tmpfs, landlock, seccomp\n"},
      {"12 3", detected + "sandbox: landlock, seccomp (no namespaces, no tmpfs)\n"},
      {"0 15", detected + "sandbox: none (no namespaces, no tmpfs, no landlock, no seccomp)\n"},
      {"", detected},
  };
  for (const auto& [layers, tail] : cases) {
    SCOPED_TRACE(layers);
    ProgramResult result =
        Run({"-i"}, {"ORVENT_LIB_DIR=" + std::string(getenv("ORVENT_FAKE_GSDLL_DIR")),
                     "FAKE_GSDLL_SANDBOX=" + std::string(layers)});
    EXPECT_EQ(result.status, 0);
    // Must stop the test here: with a shorter output the subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(result.out.size(), tail.size());
    EXPECT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
  }
  // The real library asks its worker what the kernel gives.
  ProgramResult real = Run({"-i"}, {"ORVENT_LIB_DIR=" + build_dir() + "/lib"});
  // The leading line break ties the match to the start of a line; the search below begins one past
  // it, so as not to find that same break again.
  size_t line = real.out.find("\nsandbox: ");
  ASSERT_NE(line, std::string::npos) << real.out;
  EXPECT_EQ(real.out.find('\n', line + 1), real.out.size() - 1) << "not the last line";
}

TEST_F(AddonProgramTest, SettingsFileIsReadAtStartAndLeftAlone) {
  std::string path = fConfig.file("Orvent_Settings");
  // Every known value differs from its start-up value, so the output proves the file was read; the
  // unknown key costs one message and leaves the other lines in effect.
  write_file(path, "window_origin = 120,80\nresample = 2\ntext_only = 1\nbogus = 1\n");
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ProgramResult result = Run({"--settings", "-v"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Window Position = (120, 80)\n"
            "Anti-Aliasing resample size = 2\n"
            "Anti-Alias text only\n" +
                version_line());
  EXPECT_EQ(result.err, "Unknown Orvent setting: bogus\n");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // A save renames a new file over the old one, so the inode would tell even a rewrite with the
  // same text.
  EXPECT_EQ(after.st_ino, before.st_ino);  // not rewritten
  EXPECT_EQ(read_file(path), "window_origin = 120,80\nresample = 2\ntext_only = 1\nbogus = 1\n");
}

TEST_F(AddonProgramTest, NoSettingsFileIsCreatedByTheOptions) {
  // Settings are written at unload only when marked dirty, which printing must not do.
  ProgramResult result = Run({"-v", "-i", "-s", "-x"});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(orvent_test::file_exists(fConfig.file("Orvent_Settings")));
}

}  // namespace
