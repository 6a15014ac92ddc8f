// find_directory in both forms: where each directory comes from, what happens without the
// environment it needs, buffers too small, and making the directory.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <FindDirectory.h>
#include <Path.h>

#include "scoped_environment.h"
#include "support/test_support.h"

namespace {

using kit_test::ScopedEnvironment;
using orvent_test::TempDir;

// Looks up directories while the test controls the environment variables that decide the answer.
// ScopedEnvironment puts the variables back when it goes out of scope, so tests and table rows do
// not affect one another. Most lookups go through the buffer form of find_directory, and several
// are repeated through the BPath form, which must agree. The tests that create directories point
// XDG_CONFIG_HOME into a scratch directory first, so nothing is made in the user's real settings.
constexpr int32 kBufferLength = 1024;

// The optionals keep an unset variable apart from one set to an empty string, since both have to
// be tried. A null expected path goes with a failing status.
struct SettingsCase {
  const char* label;
  std::optional<std::string> config;  // XDG_CONFIG_HOME; nullopt: unset
  std::optional<std::string> home;    // HOME
  status_t status;
  const char* expected;
};

// Only an absolute value counts. With "relative/cfg" and "/home/u" the first is passed over and
// the answer is "/home/u/.config"; when HOME is unusable too, the lookup fails.
const SettingsCase kSettingsCases[] = {
    {"config home wins", "/cfg/here", "/home/u", B_OK, "/cfg/here"},
    {"config home alone", "/cfg/here", std::nullopt, B_OK, "/cfg/here"},
    {"home only", std::nullopt, "/home/u", B_OK, "/home/u/.config"},
    {"empty config home", "", "/home/u", B_OK, "/home/u/.config"},
    {"relative config home", "relative/cfg", "/home/u", B_OK, "/home/u/.config"},
    {"neither", std::nullopt, std::nullopt, B_ENTRY_NOT_FOUND, nullptr},
    {"both empty", "", "", B_ENTRY_NOT_FOUND, nullptr},
    {"both relative", "cfg", "home", B_ENTRY_NOT_FOUND, nullptr},
};

void set_or_unset(ScopedEnvironment& environment, const char* name,
                  const std::optional<std::string>& value) {
  if (value)
    environment.Set(name, *value);
  else
    environment.Unset(name);
}

// Resolves symbolic links, so two spellings of one directory compare equal. The path must exist; a
// failure gives "", which callers have to rule out before comparing two results.
std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

bool is_directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(FindDirectoryTest, UserSettingsFromTheEnvironment) {
  for (const SettingsCase& entry : kSettingsCases) {
    SCOPED_TRACE(entry.label);
    ScopedEnvironment environment;
    // Both variables are set or unset in every row, or the values of whoever runs the tests would
    // leak into the result.
    set_or_unset(environment, "XDG_CONFIG_HOME", entry.config);
    set_or_unset(environment, "HOME", entry.home);
    char buffer[kBufferLength] = {};
    EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, sizeof(buffer)),
              entry.status);
    BPath path;
    EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), entry.status);
    if (entry.expected != nullptr) {
      EXPECT_STREQ(buffer, entry.expected);
      EXPECT_STREQ(path.Path(), entry.expected);
    } else {
      // After a failed lookup the path object must hold no path.
      EXPECT_EQ(path.Path(), nullptr);
    }
  }
}

TEST(FindDirectoryTest, EnvironmentIsRestoredAfterwards) {
  const char* before = getenv("XDG_CONFIG_HOME");
  // The text is copied because changing the environment may invalidate the pointer getenv
  // returned. Afterwards that pointer is only compared with null.
  std::string saved = before != nullptr ? before : "";
  {
    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", "/somewhere/else");
    // The second Set must not record "/somewhere/else" as the value to restore.
    environment.Set("XDG_CONFIG_HOME", "/and/again");
  }
  const char* after = getenv("XDG_CONFIG_HOME");
  EXPECT_EQ(after != nullptr, before != nullptr);
  if (after != nullptr) {
    EXPECT_EQ(saved, after);
  }
}

TEST(FindDirectoryTest, CommonLibFromTheOverride) {
  ScopedEnvironment environment;
  environment.Set(B_COMMON_LIB_DIRECTORY_ENV, "/opt/orvent/lib");
  char buffer[kBufferLength];
  EXPECT_EQ(find_directory(B_COMMON_LIB_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
  EXPECT_STREQ(buffer, "/opt/orvent/lib");
}

// Without a usable override: the directory of the kit library this process runs.
TEST(FindDirectoryTest, CommonLibBesideTheKitLibrary) {
  std::string expected = real_path(std::filesystem::path(KIT_LIBRARY_FILE).parent_path());
  // An empty result would mean the path could not be resolved, and the comparisons below would
  // prove nothing.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, real_path(orvent_test::build_dir() + "/lib"));
  // Unset, empty and relative overrides must all lead to the library's own directory.
  for (std::optional<std::string> value :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/lib")}) {
    SCOPED_TRACE(value.value_or("(unset)"));
    ScopedEnvironment environment;
    set_or_unset(environment, B_COMMON_LIB_DIRECTORY_ENV, value);
    char buffer[kBufferLength];
    EXPECT_EQ(find_directory(B_COMMON_LIB_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
    // Compared after resolving, since the returned spelling may differ from the expected one.
    EXPECT_EQ(real_path(buffer), expected);
    BPath path;
    EXPECT_EQ(find_directory(B_COMMON_LIB_DIRECTORY, &path), B_OK);
    EXPECT_STREQ(path.Path(), buffer);
  }
}

TEST(FindDirectoryTest, OtherDirectories) {
  ScopedEnvironment environment;
  environment.Set("HOME", "/home/someone");
  environment.Set("TMPDIR", "/var/scratch");
  char buffer[kBufferLength];
  EXPECT_EQ(find_directory(B_USER_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
  EXPECT_STREQ(buffer, "/home/someone");
  EXPECT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
  EXPECT_STREQ(buffer, "/var/scratch");
  // Without TMPDIR the answer falls back to /tmp, whereas the home directory below has no fallback
  // and fails.
  environment.Unset("TMPDIR");
  EXPECT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
  EXPECT_STREQ(buffer, "/tmp");
  environment.Unset("HOME");
  EXPECT_EQ(find_directory(B_USER_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(find_directory((directory_which)1234, 0, false, buffer, sizeof(buffer)), B_BAD_VALUE);
}

// The answer must fit with its NUL; what does not fit is refused, and nothing lands past the
// length given.
TEST(FindDirectoryTest, SmallBuffersAreRefusedWithoutOverflow) {
  ScopedEnvironment environment;
  // With its NUL the path takes 17 bytes, so 17 is the smallest length that succeeds and 16 is
  // already too small.
  environment.Set("XDG_CONFIG_HOME", "/exactly/sixteen");  // 16 characters
  struct LengthCase {
    int32 length;
    status_t status;
  };
  const LengthCase kLengths[] = {
      {17, B_OK},       {16, B_BUFFER_OVERFLOW}, {4, B_BUFFER_OVERFLOW}, {1, B_BUFFER_OVERFLOW},
      {0, B_BAD_VALUE}, {-5, B_BAD_VALUE}};
  for (const LengthCase& entry : kLengths) {
    SCOPED_TRACE(entry.length);
    char buffer[64];
    // The filler makes a stray write visible. With length 16, bytes 16 to 63 must still be '#'.
    memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, entry.length),
              entry.status);
    // Zero and negative lengths allow no writing, so the whole buffer is checked for them.
    size_t used = entry.length > 0 ? (size_t)entry.length : 0;
    for (size_t i = used; i < sizeof(buffer); i++) ASSERT_EQ(buffer[i], '#') << "byte " << i;
    if (entry.status == B_OK) {
      EXPECT_STREQ(buffer, "/exactly/sixteen");
    }
  }
  EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, nullptr, 100), B_BAD_VALUE);
  EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, nullptr), B_BAD_VALUE);
}

// The path form refuses what a path cannot hold.
TEST(FindDirectoryTest, TooLongForAPathIsRefused) {
  ScopedEnvironment environment;
  environment.Set("XDG_CONFIG_HOME", "/" + std::string(B_PATH_NAME_LENGTH + 10, 'd'));
  // The path starts out filled so that the test can tell a cleared path from one left as it was.
  BPath path("/previous");
  EXPECT_LT(find_directory(B_USER_SETTINGS_DIRECTORY, &path), 0);
  EXPECT_EQ(path.Path(), nullptr);
}

TEST(FindDirectoryTest, CreateMakesTheDirectory) {
  TempDir scratch;
  ScopedEnvironment environment;
  // None of the three levels exists yet, so creating the last one means making its parents too.
  std::string wanted = scratch.file("a/b/c");
  environment.Set("XDG_CONFIG_HOME", wanted);
  char buffer[kBufferLength];
  EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, false, buffer, sizeof(buffer)), B_OK);
  EXPECT_FALSE(is_directory(wanted)) << "made without being asked";
  EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, true, buffer, sizeof(buffer)), B_OK);
  EXPECT_TRUE(is_directory(wanted));
  // Asking again finds it there.
  EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, true, buffer, sizeof(buffer)), B_OK);

  std::string other = scratch.file("x/y");
  // The trailing slash must not get in the way of creating the directory, which is then looked up
  // without it.
  environment.Set("XDG_CONFIG_HOME", other + "/");
  BPath path;
  EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
  EXPECT_TRUE(is_directory(other));
}

// A plain file where the directory should be is no directory: the call fails.
TEST(FindDirectoryTest, CreateFailsWhereAFileStands) {
  TempDir scratch;
  orvent_test::write_file(scratch.file("taken"), "a file");
  ScopedEnvironment environment;
  char buffer[kBufferLength];
  // The file stands once at the wanted path itself and once in place of its parent; both give the
  // same status.
  for (const char* leaf : {"taken", "taken/below"}) {
    SCOPED_TRACE(leaf);
    environment.Set("XDG_CONFIG_HOME", scratch.file(leaf));
    EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, 0, true, buffer, sizeof(buffer)),
              B_NOT_A_DIRECTORY);
  }
  // Neither failed attempt may have replaced or changed the file.
  EXPECT_EQ(orvent_test::read_file(scratch.file("taken")), "a file");
}

}  // namespace
