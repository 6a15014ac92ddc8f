// Where the settings window opens, and the program without a display.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "ui/window_mode.h"

namespace {

// The edges of a BRect are inclusive, so this is a screen of 800 by 600 pixels.
constexpr BRect kScreen(0, 0, 799, 599);
constexpr BRect kExtent(0, 0, 200, 122);

// The pointer decides only when the stored origin lies outside the inset frame.
struct PlacementCase {
  const char* name;
  BPoint stored;
  BPoint pointer;
  BPoint expected;
};

// The inset frame is (10, 23, 789, 576).
constexpr PlacementCase kPlacements[] = {
    {"start-up origin: centred on the pointer", BPoint(0, 0), BPoint(400, 300), BPoint(300, 239)},
    {"stored inside", BPoint(50, 60), BPoint(400, 300), BPoint(50, 60)},
    {"stored at the inset corner", BPoint(10, 23), BPoint(400, 300), BPoint(10, 23)},
    {"stored at the inset far corner", BPoint(789, 576), BPoint(400, 300), BPoint(789, 576)},
    {"stored just outside", BPoint(9, 100), BPoint(400, 300), BPoint(300, 239)},
    {"stored below", BPoint(100, 577), BPoint(400, 300), BPoint(300, 239)},
    {"pointer near the left edge", BPoint(0, 0), BPoint(60, 300), BPoint(10, 239)},
    {"pointer near the top edge", BPoint(0, 0), BPoint(400, 40), BPoint(300, 23)},
    {"pointer in the top-left corner", BPoint(0, 0), BPoint(0, 0), BPoint(10, 23)},
    {"pointer near the lower right", BPoint(0, 0), BPoint(790, 590), BPoint(690, 529)},
    {"pointer past the lower right", BPoint(-5, -5), BPoint(2000, 2000), BPoint(789, 576)},
};

}  // namespace

// Centring takes half the extent from the pointer: (400, 300) less (100, 61) is (300, 239). A
// pointer at (60, 300) would give x = -40, which is raised to 10. The limits hold the origin, not
// the whole window: (690, 529) stands although the right edge then lies at 890, past the screen's
// 799.
TEST(WindowPlacement, UsesTheStoredOriginInsideTheInsetScreenElseCentresAndClamps) {
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(c.name);
    BPoint origin = choose_window_origin(c.stored, kScreen, c.pointer, kExtent);
    EXPECT_EQ(origin.x, c.expected.x);
    EXPECT_EQ(origin.y, c.expected.y);
  }
}

// No display: one line on standard error, status 1, and the settings file as it was.
TEST(WindowMode, WithoutADisplayExitsWithOneLineAndLeavesTheSettings) {
  orvent_test::TempDir config;
  const std::string settings = config.file("Orvent_Settings");
  // The file is compared whole at the end, comment line included, so a save that kept the values
  // but changed the text would show.
  const std::string stored = "# hand-written\nresample = 2\nwindow_origin = 5,5\n";
  orvent_test::write_file(settings, stored);
  orvent_test::ProgramResult result = orvent_test::run_program(
      {orvent_test::build_dir() + "/Orvent"},
      {"DISPLAY=", "XDG_CONFIG_HOME=" + config.path(),
       "ORVENT_LIB_DIR=" + orvent_test::build_dir() + "/tests/fake-gsdll"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // This has to stop the test: for empty output find gives npos and size() - 1 wraps round to the
  // same value, so the next check would pass.
  ASSERT_FALSE(result.err.empty());
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  EXPECT_NE(result.err.find("display"), std::string::npos);
  EXPECT_EQ(orvent_test::read_file(settings), stored);
}
