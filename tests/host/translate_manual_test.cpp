// The manual pages, made into build/man/, rendered by man without a warning where man is
// installed, naming every option that the programs' own usage texts name and the version they
// print; the targets the main job's script builds; and one spelling for the includes of the
// host's readers and writers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "translate_program.h"

namespace {

using host_test::contains;

std::string man_page(const std::string& leaf) {
  return orvent_test::build_dir() + "/man/" + leaf;
}

bool man_is_installed() { return access("/usr/bin/man", X_OK) == 0; }

// The page as man shows it, plain text at 80 columns, with man's warnings on standard error.
orvent_test::ProgramResult rendered(const std::string& page) {
  return orvent_test::run_program({"/usr/bin/man", "--warnings", "-l", page},
                                  {"MANWIDTH=80", "MANPAGER=cat", "PAGER=cat", "MAN_KEEP_FORMATTING=",
                                   "LC_ALL=C.UTF-8"});
}

struct PageCase {
  const char* leaf;
  std::vector<std::string> mentions;  // as the rendered text must show them
};

TEST(HostManualTest, EachPageRendersAndNamesEveryOption) {
  const PageCase cases[] = {
      {"translate.1",
       {"-a FILE", "-t TYPE", "-o DIR", "-j N", "-l", "-I", "-h, --help", "bits", "eps", "png",
        "any", "PPM", "DOS", "ORVENT_LIB_DIR", "EXIT STATUS"}},
      {"Orvent.1",
       {"-v, --version", "-i, --info", "-s, --settings", "-h, --help", "Orvent_Settings",
        "window", "ORVENT_LIB_DIR"}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.leaf);
    std::string page = man_page(c.leaf);
    ASSERT_TRUE(orvent_test::file_exists(page)) << page;
    std::string source = orvent_test::read_file(page);
    EXPECT_TRUE(host_test::starts_with(source, ".TH ")) << "not a manual page";
    if (!man_is_installed()) continue;
    orvent_test::ProgramResult result = rendered(page);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const std::string& mention : c.mentions)
      EXPECT_TRUE(contains(result.out, mention)) << mention << " is not in\n" << result.out;
  }
  if (!man_is_installed()) GTEST_SKIP() << "man is not installed: the pages were not rendered";
}

// The pages show the version as the programs print it: the manual's, translate's and the
// add-on's all come from the project's version.
TEST(HostManualTest, EachPageShowsTheVersionTheProgramsPrint) {
  orvent_test::ProgramResult versions = host_test::run_translate({"-V"});
  ASSERT_EQ(versions.status, 0) << versions.err;
  std::vector<std::string> said = host_test::lines_of(versions.out);
  ASSERT_EQ(said.size(), 2u) << versions.out;
  const std::string addOn = said[1].substr(0, said[1].find(" ("));  // "Orvent 0.31"
  orvent_test::ProgramResult printed =
      orvent_test::run_program({orvent_test::build_dir() + "/Orvent", "-v"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  ASSERT_TRUE(host_test::ends_with(printed.out, "\n")) << printed.out;

  const std::string translatePage = orvent_test::read_file(man_page("translate.1"));
  EXPECT_TRUE(host_test::starts_with(translatePage, ".TH TRANSLATE 1 \"2026\" \"" + addOn + "\""))
      << translatePage.substr(0, translatePage.find('\n'));
  EXPECT_TRUE(contains(translatePage, "\n" + said[0] + "\n" + addOn + " (/usr/bin/Orvent)\n"))
      << versions.out;
  const std::string orventPage = orvent_test::read_file(man_page("Orvent.1"));
  EXPECT_TRUE(host_test::starts_with(orventPage, ".TH ORVENT 1 \"2026\" \"" + addOn + "\""))
      << orventPage.substr(0, orventPage.find('\n'));
  EXPECT_TRUE(contains(orventPage, "\n.BR \"" + printed.out.substr(0, printed.out.size() - 1) +
                                       "\" .\n"))
      << printed.out;
}

// The window mode's status without a display, as the page gives it and as the program ends.
TEST(HostManualTest, TheOrventPageGivesTheWindowModesStatusWithoutADisplay) {
  orvent_test::ProgramResult run = orvent_test::run_program(
      {"/usr/bin/env", "-u", "DISPLAY", orvent_test::build_dir() + "/Orvent"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(contains(run.err, "no X display")) << run.err;
  if (!man_is_installed()) GTEST_SKIP() << "man is not installed: the page was not rendered";
  orvent_test::ProgramResult page = rendered(man_page("Orvent.1"));
  ASSERT_EQ(page.status, 0);
  EXPECT_TRUE(contains(page.out, "1 when no X display can be")) << page.out;
}

// Every option row of translate --help is in the page, by its spelling.
TEST(HostManualTest, TheTranslatePageCoversItsHelpText) {
  if (!man_is_installed()) GTEST_SKIP() << "man is not installed";
  orvent_test::ProgramResult help = host_test::run_translate({"--help"});
  orvent_test::ProgramResult page = rendered(man_page("translate.1"));
  ASSERT_EQ(page.status, 0);
  int options = 0;
  for (const std::string& line : host_test::lines_of(help.out)) {
    if (!host_test::starts_with(line, "  -")) continue;
    std::string spelling = line.substr(2, line.find("  ", 2) - 2);
    options++;
    EXPECT_TRUE(contains(page.out, spelling)) << spelling;
  }
  EXPECT_GE(options, 7);
}

}  // namespace

namespace {

// The targets the main job's script builds, from its line that calls build.sh.
std::vector<std::string> main_job_targets() {
  std::string script = orvent_test::read_file(orvent_test::source_dir() + "/scripts/run-main.sh");
  std::vector<std::string> targets;
  for (const std::string& line : host_test::lines_of(script)) {
    size_t call = line.find("scripts/build.sh\"");
    if (call == std::string::npos) continue;
    std::istringstream words(line.substr(call + sizeof("scripts/build.sh\"") - 1));
    for (std::string word; words >> word;) targets.push_back(word);
  }
  return targets;
}

// The main job builds only what it runs, by name: a target renamed or gone would break a
// newcomer's first run, so each name must be a target of this build.
TEST(HostScriptsTest, TheMainJobBuildsTargetsThatExist) {
  std::vector<std::string> targets = main_job_targets();
  ASSERT_FALSE(targets.empty()) << "run-main.sh names no targets for build.sh";
  orvent_test::ProgramResult help = orvent_test::run_program(
      {HOST_CMAKE_COMMAND, "--build", orvent_test::build_dir(), "--target", "help"});
  ASSERT_EQ(help.status, 0) << help.err;
  for (const std::string& target : targets) {
    EXPECT_TRUE(contains(help.out, "... " + target + "\n")) << target << " is no target";
    EXPECT_FALSE(host_test::ends_with(target, "_test")) << target;
  }
  for (const char* needed : {"Orvent", "translate", "gsdll", "orvent_gs_worker"})
    EXPECT_NE(std::find(targets.begin(), targets.end(), needed), targets.end()) << needed;
}

}  // namespace

namespace {

// The host includes its readers' and writers' headers by one spelling, "io/NAME.h", inside
// io/ as well: a bare "NAME.h" there resolves only beside the file that says it.
TEST(HostSourceTest, TheReadersAndWritersAreIncludedByOneSpelling) {
  namespace fs = std::filesystem;
  const fs::path host = fs::path(orvent_test::source_dir()) / "tools" / "translate";
  std::set<std::string> ioHeaders;
  for (const auto& entry : fs::directory_iterator(host / "io"))
    if (entry.path().extension() == ".h") ioHeaders.insert(entry.path().filename().string());
  ASSERT_FALSE(ioHeaders.empty());
  int includes = 0;
  // The fuzz targets of the host's readers include them too.
  for (const fs::path& folder : {host, fs::path(orvent_test::source_dir()) / "fuzz"}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      for (const std::string& line : host_test::lines_of(orvent_test::read_file(entry.path()))) {
        if (!host_test::starts_with(line, "#include \"")) continue;
        std::string named = line.substr(10, line.find('"', 10) - 10);
        if (ioHeaders.count(fs::path(named).filename().string()) == 0) continue;
        includes++;
        EXPECT_EQ(named, "io/" + fs::path(named).filename().string())
            << entry.path() << ": " << line;
      }
    }
  }
  EXPECT_GT(includes, 20);
}

}  // namespace
