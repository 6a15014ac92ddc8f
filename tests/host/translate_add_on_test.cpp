// Which add-on translate loads, and what it says when it cannot.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>

#include "translate_program.h"

namespace {

using host_test::contains;
using host_test::lines_of;
using host_test::run_translate;
using host_test::test_add_on;
using orvent_test::TempDir;
using orvent_test::write_file;

// One add-on that cannot be used, and the fragments its error message must contain. The whole
// message is not compared, as the loader's own wording is part of some.
struct LoadFailureCase {
  const char* label;
  std::string addOn;               // a path, or a leaf to create in the scratch directory
  std::string content;             // written there when not empty
  std::vector<std::string> parts;  // what the one line on standard error holds
};

TEST(HostAddOnTest, AFileThatIsNoTranslatorIsReportedWithTheLoadersWords) {
  const LoadFailureCase cases[] = {
      {"missing file",
       "absent",
       "",
       {"cannot load the add-on ", "absent: " + STATUS_TEXT(B_ENTRY_NOT_FOUND) + ": no such file"}},
      {"text file",
       "notes.txt",
       "not an add-on\n",
       {"cannot load the add-on ", "notes.txt: " + STATUS_TEXT(B_NOT_AN_EXECUTABLE) + ": ",
        "notes.txt"}},
      {"empty file",
       "empty",
       "",
       {"cannot load the add-on ", "empty: " + STATUS_TEXT(B_NOT_AN_EXECUTABLE) + ": "}},
      {"no MakeConfig",
       test_add_on("careless_without_make_config.so"),
       "",
       {"careless_without_make_config.so is not a translator add-on: it lacks \"MakeConfig\": " +
        STATUS_TEXT(B_MISSING_SYMBOL)}},
      {"a plain library",
       HOST_KIT_LIBRARY,
       "",
       {"is not a translator add-on: it lacks \"translatorName\": " +
        STATUS_TEXT(B_MISSING_SYMBOL)}},
  };
  TempDir dir;
  // Made by hand, because an empty content in the table means that nothing is written. Without
  // this line the "empty file" case would be a second missing file.
  write_file(dir.file("empty"), "");
  for (const LoadFailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A leading slash marks a file that already exists outside the scratch directory, such as the
    // kit library; any other name is placed inside it.
    std::string path = c.addOn[0] == '/' ? c.addOn : dir.file(c.addOn);
    if (!c.content.empty()) write_file(path, c.content);
    // Listing, identifying and converting must all stop at the add-on with the same message. The
    // add-on's path doubles as the input file, so the input named is the very file that failed to
    // load, absent or not.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"-l"}, {"-I", path}, {path, dir.file("out")}}) {
      std::vector<std::string> arguments = {"-a", path};
      arguments.insert(arguments.end(), command.begin(), command.end());
      orvent_test::ProgramResult result = run_translate(arguments);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, "");
      // Fatal, since one line is the whole contract: a second one would mean that translate went
      // on after the failed load.
      ASSERT_EQ(lines_of(result.err).size(), 1u) << result.err;
      EXPECT_TRUE(host_test::starts_with(result.err, "translate: ")) << result.err;
      for (const std::string& part : c.parts) EXPECT_TRUE(contains(result.err, part)) << result.err;
    }
    EXPECT_FALSE(orvent_test::file_exists(dir.file("out")));
  }
}

TEST(HostAddOnTest, AnotherAddOnIsListedAndAskedInsteadOfOrvent) {
  orvent_test::ProgramResult listed = run_translate({"-a", test_add_on("careless.so"), "-l"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> lines = lines_of(listed.out);
  // Fatal, because the checks below index up to lines[8].
  ASSERT_EQ(lines.size(), 9u) << listed.out;
  EXPECT_EQ(lines[0], "name: Careless");
  EXPECT_EQ(lines[1], "info: An add-on that only the host's tests load");
  EXPECT_EQ(lines[2], "version: 1.23");
  EXPECT_TRUE(contains(lines[5], "'LOSE'") && contains(lines[5], "Lost writes")) << lines[5];
  EXPECT_TRUE(contains(lines[8], "'PART'") && contains(lines[8], "0.25") &&
              contains(lines[8], "0.75") && contains(lines[8], "application/x-part"))
      << lines[8];

  TempDir dir;
  write_file(dir.file("in"), "anything");
  orvent_test::ProgramResult identified =
      run_translate({"-a", test_add_on("careless.so"), "-I", dir.file("in")});
  // The add-on answers with a status that has no name, so the message shows its number, and
  // translate still exits with 1 instead of passing the status on.
  EXPECT_EQ(identified.status, 1);
  EXPECT_EQ(identified.err, "translate: " + dir.file("in") + ": unknown status (-5)\n");
}

// A name without a slash is the file in the current directory, as it is for every other file
// argument, not a library that the dynamic loader goes looking for.
TEST(HostAddOnTest, ANameWithoutASlashIsTheFileInTheCurrentDirectory) {
  TempDir dir;
  std::filesystem::copy_file(test_add_on("careless.so"), dir.file("careless.so"));
  char previous[PATH_MAX];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  // The directory belongs to the whole test process and is inherited by the programs it starts.
  // Both runs therefore happen before the way back, and their results are checked only after it,
  // so that a failed check cannot leave later tests in a scratch directory.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  orvent_test::ProgramResult here = run_translate({"-a", "careless.so", "-l"});
  // A system library by its bare name is not found here either.
  orvent_test::ProgramResult system = run_translate({"-a", "libc.so.6", "-l"});
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(here.status, 0) << here.err;
  EXPECT_EQ(lines_of(here.out).at(0), "name: Careless");
  EXPECT_EQ(system.status, 1);
  EXPECT_TRUE(contains(system.err, "the add-on libc.so.6: " + STATUS_TEXT(B_ENTRY_NOT_FOUND)))
      << system.err;
}

// A copy of the build's programs elsewhere: translate finds the Orvent beside itself, also
// when it is started through a link from another directory.
TEST(HostAddOnTest, TheDefaultAddOnIsTheOrventBesideTheProgram) {
  namespace fs = std::filesystem;
  // The first directory holds the copied program and, later, its add-on; the second holds nothing
  // but the link, so an add-on found through it cannot have come from beside the link.
  TempDir place, elsewhere;
  fs::create_directory(place.file("lib"));
  fs::copy_file(host_test::translate_path(), place.file("translate"));
  // The library keeps its file name, by which the dynamic loader looks for it.
  fs::copy_file(HOST_KIT_LIBRARY,
                place.file("lib") + "/" + fs::path(HOST_KIT_LIBRARY).filename().string());
  fs::create_symlink(place.file("translate"), elsewhere.file("translate"));

  // Run before Orvent is copied. The failure shows that translate does not fall back on the
  // build's add-on, and the message names the exact path it tried.
  orvent_test::ProgramResult alone = orvent_test::run_program({place.file("translate"), "-l"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.err, "translate: cannot load the add-on " + place.file("Orvent") + ": " +
                           STATUS_TEXT(B_ENTRY_NOT_FOUND) + ": no such file\n");

  fs::copy_file(orvent_test::build_dir() + "/Orvent", place.file("Orvent"));
  // The second name is the link. Looking beside the name as typed would search the directory that
  // has no Orvent, so this passes only if the program's real place is used.
  for (const std::string& program : {place.file("translate"), elsewhere.file("translate")}) {
    SCOPED_TRACE(program);
    orvent_test::ProgramResult result = orvent_test::run_program({program, "-l"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines_of(result.out).at(0), "name: Orvent");
  }
}

}  // namespace
