// build/Orvent loaded the way a host loads it, through the kit's translator loader.
#include <string.h>

#include <set>
#include <sstream>
#include <string>

#include <TranslatorImage.h>
#include <View.h>
#include <gtest/gtest.h>

#include "support/bitmap_stream.h"
#include "support/expected_identity.h"
#include "support/interpreter_processes.h"
#include "support/test_support.h"

namespace {

using orvent_test::build_dir;
using orvent_test::contents;
using orvent_test::run_program;

std::string addon() { return build_dir() + "/Orvent"; }

TEST(AddonHostTest, ExportsExactlyTheEightNames) {
  orvent_test::ProgramResult nm = run_program({"/usr/bin/nm", "-D", "--defined-only", addon()});
  ASSERT_EQ(nm.status, 0) << nm.err;
  std::set<std::string> names;
  std::istringstream lines(nm.out);
  std::string address, type, name;
  while (lines >> address >> type >> name) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"Identify", "Translate", "MakeConfig", "translatorInfo",
                                          "translatorName", "translatorVersion", "inputFormats",
                                          "outputFormats"}));
}

TEST(AddonHostTest, IdentityAndFormatTables) {
  TranslatorImage image;
  ASSERT_EQ(image.Load(addon().c_str()), B_OK) << add_on_error_text();
  EXPECT_STREQ(image.Name(), "Orvent");
  EXPECT_NE(strstr(image.Info(), "Dozud Ivuredov"), nullptr);
  for (const translation_format* table : {image.InputFormats(), image.OutputFormats()}) {
    ASSERT_EQ(TranslatorImage::CountFormats(table), 2);
    orvent_test::expect_table_row(table[0], orvent_test::kExpectedPostScript);
    orvent_test::expect_table_row(table[1], orvent_test::kExpectedBitmap);
    // Character arrays are zero-filled behind their text, and the last row is all zero.
    for (size_t i = strlen(table[1].name); i < sizeof(table[1].name); i++) EXPECT_EQ(table[1].name[i], 0);
    translation_format zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&table[2], &zero, sizeof(zero)), 0);
  }
}

// The one place that pins the version: the value, and both of the ways it is shown. Every
// other test takes it from the add-on.
TEST(AddonHostTest, VersionIs31ShownAs031AndAs0310000) {
  TranslatorImage image;
  ASSERT_EQ(image.Load(addon().c_str()), B_OK) << add_on_error_text();
  EXPECT_EQ(image.Version(), 31);
  EXPECT_EQ(orvent_test::addon_version(), 31);
  orvent_test::TempDir noLibrary;
  orvent_test::ProgramResult shown =
      run_program({addon(), "-v"}, {"ORVENT_LIB_DIR=" + noLibrary.path()});
  EXPECT_EQ(shown.out, "Orvent version 0.310000\n");
  std::string bitmap = orvent_test::bitmap_stream(1, 1, std::string("\x10\x20\x30\xFF", 4));
  BMallocIO in, out;
  in.Write(bitmap.data(), bitmap.size());
  ASSERT_EQ(image.Translate(&in, nullptr, nullptr, 'EPS ', &out), B_OK);
  EXPECT_NE(contents(out).find("\n%%Creator: Orvent Version 0.31 by Dozud Ivuredov\n"),
            std::string::npos);
}

TEST(AddonHostTest, ConvertsThroughItsExportedFunctions) {
  TranslatorImage image;
  ASSERT_EQ(image.Load(addon().c_str()), B_OK) << add_on_error_text();
  std::string bitmap = orvent_test::bitmap_stream(1, 1, std::string("\x10\x20\x30\xFF", 4));
  BMallocIO in, out;
  in.Write(bitmap.data(), bitmap.size());
  translator_info info;
  ASSERT_EQ(image.Identify(&in, nullptr, nullptr, &info, 0), B_OK);
  orvent_test::expect_identified(info, orvent_test::kExpectedBitmap);
  ASSERT_EQ(image.Translate(&in, &info, nullptr, 'EPS ', &out), B_OK);
  EXPECT_NE(contents(out).find("\n302010\n"), std::string::npos);
  BView* view = nullptr;
  BRect extent;
  ASSERT_EQ(image.MakeConfig(nullptr, &view, &extent), B_OK);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(extent, BRect(0, 0, 200, 122));
  EXPECT_EQ(view->Bounds(), extent);
  delete view;  // the host owns it, and must let it go before the add-on unloads
}

// The interpreters the add-on keeps warm for a host go when the host unloads it, while the
// host itself goes on.
TEST(AddonHostTest, UnloadingEndsTheInterpretersKeptWarm) {
  const char* before = getenv("ORVENT_LIB_DIR");
  const std::string previous = before != nullptr ? before : "";
  setenv("ORVENT_LIB_DIR", (build_dir() + "/lib").c_str(), 1);
  {
    TranslatorImage image;
    ASSERT_EQ(image.Load(addon().c_str()), B_OK) << add_on_error_text();
    const char document[] = "%!PS\n%%BoundingBox: 0 0 4 4\n0 0 4 4 rectfill showpage\n";
    for (int conversion = 0; conversion < 2; conversion++) {
      BMallocIO in, out;
      in.Write(document, sizeof(document) - 1);
      ASSERT_EQ(image.Translate(&in, nullptr, nullptr, 'bits', &out), B_OK);
    }
    EXPECT_FALSE(orvent_test::template_processes().empty()) << "no interpreter was kept warm";
    EXPECT_EQ(image.Unload(), B_OK);
    EXPECT_TRUE(orvent_test::templates_end()) << "a template outlived the unload";
    EXPECT_TRUE(orvent_test::interpreters_end());
  }
  if (before != nullptr)
    setenv("ORVENT_LIB_DIR", previous.c_str(), 1);
  else
    unsetenv("ORVENT_LIB_DIR");
}

// The settings are read when the image loads: the device a conversion asks the library for
// follows the file that was there at that moment.
TEST(AddonHostTest, SettingsAreReadWhenTheImageLoads) {
  orvent_test::TempDir config;
  orvent_test::write_file(config.file("Orvent_Settings"), "resample = 0\n");
  orvent_test::TempDir log;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  setenv("ORVENT_LIB_DIR", getenv("ORVENT_FAKE_GSDLL_DIR"), 1);
  setenv("FAKE_GSDLL_LOG", log.file("calls").c_str(), 1);
  // The fake plays an interpreter that took the box for its page.
  setenv("FAKE_GSDLL_MESSAGES", "size=2x2,page", 1);
  {
    TranslatorImage image;
    ASSERT_EQ(image.Load(addon().c_str()), B_OK) << add_on_error_text();
    BMallocIO in, out;
    in.Write("%!PS\n%%BoundingBox: 0 0 2 2\n", 28);
    ASSERT_EQ(image.Translate(&in, nullptr, nullptr, 0, &out), B_OK);
    EXPECT_EQ(out.BufferLength(), 32u + 16u);
  }
  EXPECT_NE(orvent_test::read_file(log.file("calls")).find("init gs -sDEVICE=beos "), std::string::npos);
  // Unloading saved nothing, since nothing changed.
  EXPECT_EQ(orvent_test::read_file(config.file("Orvent_Settings")), "resample = 0\n");
  unsetenv("FAKE_GSDLL_LOG");
  unsetenv("FAKE_GSDLL_MESSAGES");
}

TEST(AddonHostTest, LoadsAgainAfterAnUnload) {
  for (int round = 0; round < 3; round++) {
    TranslatorImage image;
    ASSERT_EQ(image.Load(addon().c_str()), B_OK) << add_on_error_text();
    EXPECT_STREQ(image.Name(), "Orvent");
    EXPECT_EQ(image.Unload(), B_OK);
  }
}

}  // namespace
