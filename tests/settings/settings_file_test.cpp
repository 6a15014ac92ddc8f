/*
 * Checks how the settings file is read, written and located. The reader tests load a file over a
 * copy of kStartupSettings, then compare the fields and mostly the exact text on standard error;
 * read_text does this for text given in place. The save tests look at the returned status, the
 * file's bytes and what else lies in the directory. The last test changes HOME and XDG_CONFIG_HOME
 * for the whole process and sets them back at its end.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/test_support.h"

namespace {

using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

// ORVENT_SETTINGS_FIXTURES must be set: a string cannot be built from the null pointer getenv
// would return.
std::string fixture(const char* name) {
  return std::string(getenv("ORVENT_SETTINGS_FIXTURES")) + "/" + name;
}

// Loads the text from a file of its own over the start-up values. Standard error is captured here,
// and Google Test allows one such capture at a time, so a caller must not have one open.
EPSSettings read_text(const std::string& text, std::string* messages) {
  TempDir dir;
  write_file(dir.file("settings"), text);
  EPSSettings settings = kStartupSettings;
  testing::internal::CaptureStderr();
  load_settings_file(dir.file("settings").c_str(), false, &settings);
  *messages = testing::internal::GetCapturedStderr();
  return settings;
}

TEST(SettingsReaderTest, EdgeCasesFixture) {
  EPSSettings settings = kStartupSettings;
  testing::internal::CaptureStderr();
  load_settings_file(fixture("edge_cases.settings").c_str(), false, &settings);
  std::string messages = testing::internal::GetCapturedStderr();

  EXPECT_EQ(settings.window_origin, BPoint(100, 200));  // a refused origin changes neither
  EXPECT_EQ(settings.resample, 2);
  EXPECT_EQ(settings.text_only, 1);
  // Loading values does not mark the settings as changed.
  EXPECT_FALSE(settings.dirty);
  // Compared whole, so the order and number of the messages count too. The messages on illegal
  // values and strange lines end with a blank line, those on unknown settings do not. The last
  // number is too large for 32 bits and is refused, not wrapped into range.
  EXPECT_EQ(messages,
            "Illegal window origin in Orvent settings:  1e39,5\n\n"
            "Unknown Orvent setting: Resample\n"
            "Unknown Orvent setting: window_origin_x\n"
            "Strange Orvent settings line: =5\n\n"
            "Strange Orvent settings line: -resample = 2\n\n"
            "Strange Orvent settings line: resample 2\n\n"
            "Illegal anti-alias type in Orvent settings:  2\n\n"
            "Illegal window origin in Orvent settings:  300 ,400\n\n"
            "Illegal anti-alias resample size in Orvent settings:  3\n\n"
            "Illegal anti-alias type in Orvent settings:  -1\n\n"
            "Unknown Orvent setting: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
            "Illegal anti-alias resample size in Orvent settings:  99999999999999999999\n\n");
}

TEST(SettingsReaderTest, EachLineTakesEffectAsItIsRead) {
  struct Case {
    const char* label;
    const char* text;
    int32 resample;
    int32 textOnly;
  };
  // A field that no valid line sets is expected at its start-up value, 4 for resample and 0 for
  // text_only. In the second case 2 is taken and 1 refused, so 2 stays; "2.9" is read as 2, which
  // is a permitted size.
  const Case cases[] = {
      {"last valid line wins", "resample = 2\nresample = 4\n", 4, 0},
      {"a later bad line keeps the value before it", "resample = 2\nresample = 1\n", 2, 0},
      {"a bad value keeps the start-up value", "resample = 7\ntext_only = x\n", 4, 0},
      {"a bad text_only keeps the value before it", "text_only = 1\ntext_only = x\n", 4, 1},
      {"a last line without a line end", "text_only = 1", 4, 1},
      {"CR LF line ends", "resample = 2\r\ntext_only = 1\r\n", 2, 1},
      {"the leading integer of a decimal", "resample = 2.9\n", 2, 0},
      {"blanks before and after the equals sign", "resample \t =\t 0\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string messages;
    EPSSettings settings = read_text(c.text, &messages);
    EXPECT_EQ(settings.resample, c.resample);
    EXPECT_EQ(settings.text_only, c.textOnly);
  }
}

// An origin is two finite numbers or nothing: a line that is not leaves the origin before it,
// both coordinates, and is reported.
TEST(SettingsReaderTest, AnOriginThatIsNotTwoFiniteNumbersKeepsTheOneBefore) {
  // The limit is that of float, the type of a BPoint's coordinates: 1e39 and 0x1p200 are finite as
  // doubles but beyond the largest float, about 3.4e38. Bad numbers stand in either place, since a
  // good first one must not be kept without the second. A blank before the comma is refused too.
  const char* refused[] = {"nan,5",     "5,nan",    "NAN(12),5", "inf,5",   "-inf,5",
                           "5,-infinity", "0x1p200,5", "5,-0x1p999", "1e39,5", "5,1e39",
                           "300 ,400",  "7",        "7,",        ",7",      "x,y"};
  for (const char* value : refused) {
    SCOPED_TRACE(value);
    std::string messages;
    // The first line moves the origin away from its start-up value, so that keeping it can be told
    // from falling back to B_ORIGIN.
    EPSSettings settings =
        read_text(std::string("window_origin = 10,20\nwindow_origin = ") + value + "\n", &messages);
    EXPECT_EQ(settings.window_origin, BPoint(10, 20));
    EXPECT_EQ(messages,
              std::string("Illegal window origin in Orvent settings:  ") + value + "\n\n");
  }
  std::string messages;
  // Hexadecimal and exponent forms are accepted, and so is a blank after the comma: 0x10 is 16 and
  // -2.5e1 is -25.
  EPSSettings settings = read_text("window_origin = 0x10, -2.5e1\n", &messages);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(settings.window_origin, BPoint(16, -25));
}

// A key is every byte up to its blanks or "=": one with a control byte in it is unknown, and
// is shown whole with the byte escaped, not cut off where the byte stands.
TEST(SettingsReaderTest, AKeyWithControlBytesIsUnknownAndShownWholeEscaped) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A tab ends the key, so the one after \x01 is not shown. A carriage return does not: it is
  // accepted before a line feed, but within the line it belongs to the key. The last case has no
  // control byte, and shows that starting with a known name is not enough.
  const Case cases[] = {
      {"bo\x1bgus = 1\n", "Unknown Orvent setting: bo\\x1bgus\n"},
      {"resample\x1b[31m = 2\n", "Unknown Orvent setting: resample\\x1b[31m\n"},
      {"resample\x7f=2\n", "Unknown Orvent setting: resample\\x7f\n"},
      {"text_only\r = 1\n", "Unknown Orvent setting: text_only\\r\n"},
      {"resample\x9b\x01\t= 2\n", "Unknown Orvent setting: resample\\x9b\\x01\n"},
      {"resample-x = 2\n", "Unknown Orvent setting: resample-x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string messages;
    EPSSettings settings = read_text(c.text, &messages);
    EXPECT_EQ(messages, c.message);
    // Still the start-up values: the 2 and the 1 given to the lookalike keys reached neither
    // field.
    EXPECT_EQ(settings.resample, 4);
    EXPECT_EQ(settings.text_only, 0);
  }
}

TEST(SettingsReaderTest, MissingFileLeavesTheStartUpValuesSilently) {
  TempDir dir;
  EPSSettings settings = kStartupSettings;
  testing::internal::CaptureStderr();
  load_settings_file(dir.file("none").c_str(), false, &settings);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(settings.resample, 4);
  EXPECT_EQ(settings.text_only, 0);
  EXPECT_EQ(settings.window_origin, B_ORIGIN);
  EXPECT_FALSE(settings.dirty);
}

TEST(SettingsFileTest, SavedFileIsFourLinesAndReadsBackSilently) {
  // A new directory for each size, so that the listing at the end shows the leavings of this save
  // alone.
  for (int32 resample : {0, 2, 4}) {
    TempDir dir;
    std::string path = dir.file("Orvent_Settings");
    // 12.5 is exact in binary, so both the text and the value read back can be compared for
    // equality. The last two fields, true and 0, have no line in the file.
    EPSSettings saved = {BPoint(12.5f, -3), resample, 1, true, 0};
    ASSERT_EQ(save_settings_file(path.c_str(), false, saved), B_OK);
    EXPECT_EQ(read_file(path), "# Orvent settings - Dozud Ivuredov (https://orvent.example.org)\n"
                               "window_origin = 12.5,-3\n"
                               "resample = " + std::to_string(resample) + "\n"
                               "text_only = 1\n");
    std::string messages;
    EPSSettings loaded = read_text(read_file(path), &messages);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(loaded.window_origin, saved.window_origin);
    EXPECT_EQ(loaded.resample, resample);
    EXPECT_EQ(loaded.text_only, 1);
    EXPECT_EQ(orvent_test::directory_entries(dir.path()), std::vector<std::string>{"Orvent_Settings"});
  }
}

TEST(SettingsFileTest, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string path = dir.file("Orvent_Settings");
  // Much longer than what is saved over it: writing in place without truncating would leave a tail
  // of "#". The new file has a single "#" of its own, so the search is for three.
  write_file(path, std::string(5000, '#') + "\n");
  ASSERT_EQ(save_settings_file(path.c_str(), false, kStartupSettings), B_OK);
  EXPECT_EQ(read_file(path).find("###"), std::string::npos);
  EXPECT_EQ(orvent_test::directory_entries(dir.path()), std::vector<std::string>{"Orvent_Settings"});
}

TEST(SettingsFileTest, SaveIntoAMissingDirectoryFailsAndCreatesNothing) {
  TempDir dir;
  std::string path = dir.file("missing/Orvent_Settings");
  testing::internal::CaptureStderr();
  EXPECT_EQ(save_settings_file(path.c_str(), false, kStartupSettings), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Orvent settings not saved to " + path + ": No such file or directory\n");
  // The missing directory is not made either.
  EXPECT_TRUE(orvent_test::directory_entries(dir.path()).empty());
}

// In a directory others may write, a link planted at the file's name must neither be written
// through when saving nor read through when loading.
TEST(SettingsFileTest, PlantedLinksAreNeitherFollowedNorWrittenThrough) {
  TempDir dir;
  std::string victim = dir.file("victim");
  // The victim's 2 differs from the start-up 4, so the value loaded tells whether the link was
  // followed.
  write_file(victim, "resample = 2\n");
  std::string path = dir.file("Orvent_Settings");
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);

  EPSSettings shared = kStartupSettings;
  // The second argument says that others may write the directory; with it the link is not read
  // through, and the start-up value stays.
  load_settings_file(path.c_str(), true, &shared);
  EXPECT_EQ(shared.resample, 4);
  EPSSettings own = kStartupSettings;
  load_settings_file(path.c_str(), false, &own);
  EXPECT_EQ(own.resample, 2);  // the user's own directory may hold links of the user's

  // Saving succeeds all the same: the link itself gives way to a regular file, and its target
  // keeps its text.
  ASSERT_EQ(save_settings_file(path.c_str(), true, kStartupSettings), B_OK);
  EXPECT_EQ(read_file(victim), "resample = 2\n");
  struct stat info;
  // lstat, because stat would follow a link left in place and report the victim, a regular file as
  // well.
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST(SettingsFileTest, PathFollowsTheSettingsDirectoryOrFallsBackToTmp) {
  // Both variables must be set. They are copied because the test unsets them and needs the values
  // again to restore them.
  std::string home = getenv("HOME"), config = getenv("XDG_CONFIG_HOME");
  BPath path;
  // Starts as the opposite of what the first call must answer, so that a call which left it alone
  // would show.
  bool shared = true;
  ASSERT_EQ(settings_file_path(&path, &shared), B_OK);
  EXPECT_EQ(std::string(path.Path()), config + "/Orvent_Settings");
  EXPECT_FALSE(shared);

  unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(settings_file_path(&path, &shared), B_OK);
  EXPECT_EQ(std::string(path.Path()), home + "/.config/Orvent_Settings");

  // With neither variable left the path falls back to /tmp, where others may write, so shared must
  // now be true; load and save take that flag to decide about links.
  unsetenv("HOME");
  ASSERT_EQ(settings_file_path(&path, &shared), B_OK);
  EXPECT_EQ(std::string(path.Path()), "/tmp/Orvent_Settings");
  EXPECT_TRUE(shared);
  // Put back for the tests that run later in this process.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

}  // namespace
