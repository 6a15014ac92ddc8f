// A save must not disturb the rest of the process, and a save killed at any moment must leave
// the old file or the new one whole, and nothing beside it once the settings are next loaded.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/test_support.h"

namespace {

std::atomic<int> s_umask_calls{0};
// Where the file system cannot make a file without a name, a save makes a named one; this
// program can refuse the nameless kind to take that path, and records how the named one opens.
std::atomic<bool> s_refuse_unnamed{false};
std::atomic<int> s_named_flags{-1};

}  // namespace

extern "C" int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if ((flags & O_TMPFILE) == O_TMPFILE && s_refuse_unnamed) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if ((flags & O_CREAT) != 0) s_named_flags = flags;
  return (int)syscall(SYS_openat, directory, path, flags, mode);
}

// The umask belongs to the whole process: another thread's file created while it is changed
// gets the wrong mode. This program's own umask counts every call made from it.
extern "C" mode_t umask(mode_t mask) {
  s_umask_calls++;
  return (mode_t)syscall(SYS_umask, mask);
}

namespace {

using orvent_test::read_file;
using orvent_test::TempDir;

// Both ways of making the new file, the nameless one and the named one.
TEST(SettingsSaveTest, TheFileGetsTheModeOfTheUmaskWhichIsNeverTouched) {
  for (bool unnamed : {true, false}) {
    for (mode_t mask : {022, 077, 002}) {
      SCOPED_TRACE(testing::Message() << (unnamed ? "nameless" : "named") << " file, umask 0"
                                      << std::oct << mask);
      TempDir dir;
      std::string path = dir.file("Orvent_Settings");
      ASSERT_EQ(save_settings_file(path.c_str(), false, kStartupSettings), B_OK);
      mode_t old = umask(mask);
      s_umask_calls = 0;
      s_named_flags = -1;
      s_refuse_unnamed = !unnamed;
      status_t status = save_settings_file(path.c_str(), false, {BPoint(7, 8), 2, true, true, 0});
      s_refuse_unnamed = false;
      int calls = s_umask_calls;
      EXPECT_EQ(umask(old), mask);
      ASSERT_EQ(status, B_OK);
      EXPECT_EQ(calls, 0);
      int named = s_named_flags;
      if (unnamed) {
        EXPECT_EQ(named, -1);
      } else {
        const int wanted = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        EXPECT_EQ(named & wanted, wanted);
      }
      struct stat info;
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
      EPSSettings loaded = kStartupSettings;
      load_settings_file(path.c_str(), false, &loaded);
      EXPECT_EQ(loaded.resample, 2);
      EXPECT_TRUE(loaded.text_only);
      EXPECT_EQ(orvent_test::directory_entries(dir.path()),
                std::vector<std::string>{"Orvent_Settings"});
    }
  }
}

// Saves are killed at moments spread over their run; the file must stay one whole save, and
// the load that follows must find it silently and leave nothing else.
TEST(SettingsSaveTest, KilledSavesLeaveOnlyAWholeFile) {
  TempDir dir;
  std::string path = dir.file("Orvent_Settings");
  ASSERT_EQ(save_settings_file(path.c_str(), false, kStartupSettings), B_OK);
  for (int i = 0; i < 100; i++) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
      for (int32 n = 0;; n++)
        save_settings_file(path.c_str(), false, {BPoint(n, i), n % 3 * 2, n % 2, true, 0});
    usleep((useconds_t)(i * 397 % 3000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }

  EPSSettings loaded = kStartupSettings;
  testing::internal::CaptureStderr();
  load_settings_file(path.c_str(), false, &loaded);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(orvent_test::directory_entries(dir.path()),
            std::vector<std::string>{"Orvent_Settings"});
  // Whole: exactly what a save of the settings it holds writes.
  TempDir again;
  ASSERT_EQ(save_settings_file(again.file("Orvent_Settings").c_str(), false, loaded), B_OK);
  EXPECT_EQ(read_file(path), read_file(again.file("Orvent_Settings")));
}

}  // namespace
