/*
 * Tests the process-wide settings: how they are printed, when they count as changed, and when the
 * end of the process writes them to disk. All tests share the one g_settings, so each sets the
 * fields it relies on, and direct writes to it are made under g_settings_lock. Saving happens at
 * exit, so those cases run in a child process and the parent then looks at the directory the child
 * was given.
 */
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "settings/settings_store.h"
#include "support/test_support.h"

namespace {

using orvent_test::file_exists;
using orvent_test::read_file;
using orvent_test::TempDir;

TEST(SettingsStoreTest, ShowSettingsPrintsTheThreeLines) {
  {
    BAutolock hold(g_settings_lock);
    g_settings.window_origin = BPoint(10.5f, 23);
    g_settings.resample = 0;
    g_settings.text_only = 1;
  }
  testing::internal::CaptureStdout();
  show_settings();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Window Position = (10.5, 23)\n"
            "Anti-Aliasing resample size = 0\n"
            "Anti-Alias text only\n");
  {
    BAutolock hold(g_settings_lock);
    g_settings.text_only = 0;
  }
  testing::internal::CaptureStdout();
  show_settings();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Anti-Alias text and graphics\n"),
            std::string::npos);
}

TEST(SettingsStoreTest, StoringTheOriginMarksTheSettingsChangedEvenWhenEqual) {
  // Storing the value already held shows that the setter does not compare first.
  BPoint stored = get_window_origin();
  {
    BAutolock hold(g_settings_lock);
    // Cleared so that a true flag afterwards can only come from set_window_origin.
    g_settings.dirty = false;
  }
  set_window_origin(stored);
  EXPECT_TRUE(g_settings.dirty);
  set_window_origin(BPoint(40, 50));
  EXPECT_EQ(get_window_origin(), BPoint(40, 50));
}

// The child starts with what earlier tests left in g_settings. Without this the expected "resample
// = 4" could fail, and a leftover dirty flag would make the unchanged case write a file.
void reset_to_startup() {
  BAutolock hold(g_settings_lock);
  g_settings = kStartupSettings;
}

// The unload step writes the file when, and only when, something changed.
TEST(SettingsStoreTest, ProcessEndSavesOnlyChangedSettings) {
  TempDir changed, unchanged;
  EXPECT_EXIT(
      {
        reset_to_startup();
        setenv("XDG_CONFIG_HOME", changed.path().c_str(), 1);
        set_window_origin(BPoint(70, 80));
        exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(changed.file("Orvent_Settings")),
            "# Orvent settings - Dozud Ivuredov (https://orvent.example.org)\n"
            "window_origin = 70,80\n"
            "resample = 4\n"
            "text_only = 0\n");
  EXPECT_EXIT(
      {
        reset_to_startup();
        setenv("XDG_CONFIG_HOME", unchanged.path().c_str(), 1);
        show_settings();
        exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_FALSE(file_exists(unchanged.file("Orvent_Settings")));
}

}  // namespace
