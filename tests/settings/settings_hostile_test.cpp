// Settings files that are not what a user would write: what each does to the settings, what it
// prints, and what a load and then a save leave on disk.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/test_support.h"

namespace {

using orvent_test::read_file;
using orvent_test::TempDir;
using orvent_test::write_file;

constexpr char kName[] = "Orvent_Settings";
constexpr uid_t kOtherUser = 65534;  // nobody
// The last size a load still accepts: the table plants a file of exactly this many bytes, which is
// read, and one a byte longer, which is refused.
constexpr size_t kLargestFile = 64 * 1024;

// A directory lists its names in no fixed order, so they are sorted before the comparison.
// Expected lists must be written sorted too: "Orvent_Settings" comes before
// "Orvent_Settings.tmp.N", being its prefix.
std::vector<std::string> sorted_entries(const std::string& directory) {
  std::vector<std::string> names = orvent_test::directory_entries(directory);
  std::sort(names.begin(), names.end());
  return names;
}

// "{path}" in an expected message stands for the settings file's path.
std::string with_path(std::string text, const std::string& path) {
  // 6 is the length of "{path}". The search starts over after each replacement, so it ends only if
  // the path does not itself contain "{path}".
  for (size_t at; (at = text.find("{path}")) != std::string::npos;) text.replace(at, 6, path);
  return text;
}

// Gives the id of a process that has ended. The child leaves through _exit, so it runs none of the
// test program's exit handlers and flushes none of its buffered output. Without the wait it would
// stay a zombie, whose id still counts as in use.
pid_t dead_process() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A settings line padded with empty lines to exactly `size` bytes.
std::string file_of_size(size_t size) {
  // The line takes 13 bytes, so 65536 gives 65523 newlines after it. A size below 13 would wrap
  // the subtraction round to a huge count.
  std::string line = "resample = 2\n";
  return line + std::string(size - line.size(), '\n');
}

// Puts something in the directory; returns why it cannot, to skip the case.
using Plant = std::string (*)(const std::string& dir, const std::string& path);

// A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here, so a
// load that opened it that way would hang the test.
std::string plant_fifo(const std::string&, const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0 ? "" : "mkfifo failed";
}

// Reading /dev/zero never reaches an end, so a load that followed the link and read to the end
// would not return.
std::string plant_link_to_zero(const std::string&, const std::string& path) {
  return symlink("/dev/zero", path.c_str()) == 0 ? "" : "symlink failed";
}

// A file cannot be renamed over a directory, so this is a case where the save has to fail and
// leave the path as it was.
std::string plant_directory(const std::string&, const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0 ? "" : "mkdir failed";
}

// Changes the owner of the file already written from the row's text, so that text must not be
// empty. Without the privilege the returned reason skips the case.
std::string give_to_other_user(const std::string&, const std::string& path) {
  if (chown(path.c_str(), kOtherUser, kOtherUser) == 0) return "";
  return "chown needs root, as on CI: " + std::string(strerror(errno));
}

// Has to match the name a save gives its temporary file. The process id at its end is what
// separates a leftover from a save in progress.
std::string temporary_name(pid_t writer) {
  return std::string(kName) + ".tmp." + std::to_string(writer);
}

std::string plant_dead_writers_file(const std::string& dir, const std::string&) {
  write_file(dir + "/" + temporary_name(dead_process()), "resample = 0\n");
  return "";
}

std::string plant_live_writers_file(const std::string& dir, const std::string&) {
  // The parent is a process that is running during the test and is not this one, so its id stands
  // for another writer at work.
  write_file(dir + "/" + temporary_name(getppid()), "resample = 0\n");
  return "";
}

struct Hostile {
  const char* label;
  bool shared;
  std::string text;  // the settings file's content, when it is a file
  Plant plant;       // what else is put there, or nullptr
  int32 resample;    // after the load; 4 is the start-up value
  const char* loadMessage;  // what the load prints
  std::vector<std::string> entries;  // the directory after the load, and after the save
  const char* saveMessage;  // "" when the save then replaces the file
};

// In the rows with control bytes the doubled backslashes expect visible text such as \x1b, not the
// raw byte, on the terminal. Where a message quotes a value or a whole line, that text still has
// its own newline, hence the two at the end; a quoted key has none.
const Hostile kHostile[] = {
    {"a FIFO", false, "", plant_fifo, 4, "", {kName}, ""},
    {"a link to /dev/zero", false, "", plant_link_to_zero, 4, "", {kName}, ""},
    {"a directory", false, "", plant_directory, 4, "", {kName},
     "Orvent settings not saved to {path}: Is a directory\n"},
    {"a file over 64 KiB", false, file_of_size(kLargestFile + 1), nullptr, 4,
     "Orvent settings file over 64 KiB, not read: {path}\n", {kName}, ""},
    {"a file of 64 KiB exactly is read", false, file_of_size(kLargestFile), nullptr, 2, "",
     {kName}, ""},
    {"escape sequences and a carriage return in a value", false,
     "resample = \x1b[31m3\x1b[0m\r\n", nullptr, 4,
     "Illegal anti-alias resample size in Orvent settings:  \\x1b[31m3\\x1b[0m\\r\n\n", {kName},
     ""},
    {"a title escape before a key", false, "\x1b]0;owned\x07resample = 2\n", nullptr, 4,
     "Strange Orvent settings line: \\x1b]0;owned\\x07resample = 2\n\n", {kName}, ""},
    {"control bytes after a key, a C1 byte and a tab in a value", false,
     "bogus\x08\x08 = 1\nwindow_origin = 5\x9b\t,6\nresample\x7f = 2\n", nullptr, 4,
     "Unknown Orvent setting: bogus\\x08\\x08\n"
     "Illegal window origin in Orvent settings:  5\\x9b\\t,6\n\n"
     "Unknown Orvent setting: resample\\x7f\n",
     {kName}, ""},
    {"another user's file in the shared directory", true, "resample = 2\n", give_to_other_user,
     4, "Orvent settings file of another user, not read: {path}\n", {kName},
     "Orvent settings not saved to {path}: the file belongs to another user\n"},
    {"the user's own file in the shared directory is read", true, "resample = 2\n", nullptr, 2,
     "", {kName}, ""},
    {"the leftover of a killed save is removed", false, "resample = 2\n",
     plant_dead_writers_file, 2, "", {kName}, ""},
    {"the file of a save still running is kept", false, "resample = 2\n",
     plant_live_writers_file, 2, "", {kName, temporary_name(getppid())}, ""},
};

// Runs each row in a fresh directory: plant, load, compare, then save over the result and compare
// again. The same list of entries must hold after both steps, so neither may leave a temporary
// file of its own.
TEST(SettingsHostileFileTest, EachIsHandledSafely) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.file(kName);
    // Rows without text leave the path free, since mkfifo, symlink and mkdir fail on a name that
    // exists.
    if (!c.text.empty()) write_file(path, c.text);
    std::string skip = c.plant != nullptr ? c.plant(dir.path(), path) : "";
    if (!skip.empty()) {
      printf("[  SKIPPED ] %s: %s\n", c.label, skip.c_str());
      // Only this row is passed over; GTEST_SKIP would return from the test and drop the rows
      // after it.
      continue;
    }
    struct stat before;
    // lstat describes a link itself, not /dev/zero behind it, so the checks below see what really
    // lies at the path.
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    // Only a regular file is read back: reading the FIFO could block, and the link would have no
    // end.
    std::string content = S_ISREG(before.st_mode) ? read_file(path) : "";

    EPSSettings settings = kStartupSettings;
    testing::internal::CaptureStderr();
    load_settings_file(path.c_str(), c.shared, &settings);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), with_path(c.loadMessage, path));
    EXPECT_EQ(settings.resample, c.resample);
    // Values taken from the file are not changes, so a load must not cause a later save.
    EXPECT_FALSE(settings.dirty);
    EXPECT_EQ(sorted_entries(dir.path()), c.entries);

    // The origin 7,8 appears in no row's text, so finding it in the file proves that this save
    // wrote it.
    EPSSettings changed = {BPoint(7, 8), 2, 1, true, 0};
    testing::internal::CaptureStderr();
    status_t saved = save_settings_file(path.c_str(), c.shared, changed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), with_path(c.saveMessage, path));
    EXPECT_EQ(sorted_entries(dir.path()), c.entries);
    struct stat after;
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    if (c.saveMessage[0] == '\0') {
      EXPECT_EQ(saved, B_OK);
      // After a successful save even the FIFO and the link have given way to a regular file.
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_NE(read_file(path).find("window_origin = 7,8\n"), std::string::npos);
    } else {
      EXPECT_NE(saved, B_OK);
      // A new file renamed into place would have another inode, even with equal content.
      EXPECT_EQ(after.st_ino, before.st_ino);  // left as it was
      EXPECT_EQ(after.st_uid, before.st_uid);
      if (S_ISREG(before.st_mode)) {
        EXPECT_EQ(read_file(path), content);
      }
    }
  }
}

}  // namespace
