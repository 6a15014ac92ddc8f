// The settings view for each thing the installed library can do: which controls it has and
// which texts it draws where. Each program of this source runs with one library set-up, named
// by ORVENT_UI_CASE, since the capability is settled once per process.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <CheckBox.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include "kit_ui/picture_file.h"
#include "render/gs_binding.h"
#include "ui/config_view_support.h"

namespace {

// The two controls are expected as child views; the warnings are text the view draws itself, at
// baselines 98 and 114.
struct CapabilityCase {
  const char* name;
  bool libraryLoads;
  bool menuField;
  bool checkBox;
  bool warnings;
};

// The check box comes only together with the menu field, and the warnings only where neither
// control exists. The row cap1 has neither controls nor warnings.
constexpr CapabilityCase kCases[] = {
    {"no-library", false, false, false, true},
    {"cap0", true, false, false, true},
    {"cap1", true, false, false, false},
    {"cap3", true, true, false, false},
    {"cap7", true, true, true, false},
};

// ADD_FAILURE records the failure but does not stop the test, so an unset or unknown name still
// needs a case to return, and the first one serves.
const CapabilityCase& current_case() {
  const char* name = getenv("ORVENT_UI_CASE");
  for (const CapabilityCase& c : kCases)
    if (name != nullptr && strcmp(name, c.name) == 0) return c;
  ADD_FAILURE() << "ORVENT_UI_CASE names no case";
  return kCases[0];
}

// Rectangles that the texts' ink falls in: from the baseline up by the line pitch.
BRect text_box(BPoint baseline, float width) {
  // A baseline of (8, 16) and a width of 50 give (8, 4, 58, 19): 12 up for the letters and 3 down
  // for descenders.
  return BRect(baseline.x, baseline.y - 12, baseline.x + width, baseline.y + 3);
}

}  // namespace

TEST(ConfigView, HasTheControlsTheCapabilityAllows) {
  const CapabilityCase& c = current_case();
  BRect extent;
  std::unique_ptr<EPSConfigView> view = ui_test::make_config_view(&extent);
  ASSERT_NE(view, nullptr);
  // The helper hands in a rectangle with a bottom of 62, so 122 here shows that MakeConfig wrote
  // the extent.
  EXPECT_EQ(extent, BRect(0, 0, 200, 122));
  EXPECT_STREQ(view->Name(), "Orvent Settings");
  EXPECT_EQ(view->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
  // Checked after the view was made, because making it is what runs the probe.
  EXPECT_EQ(libgs_image > 0, c.libraryLoads);
  EXPECT_EQ(view->ResampleField() != nullptr, c.menuField);
  EXPECT_EQ(view->ResampleMenu() != nullptr, c.menuField);
  EXPECT_EQ(view->FindView("aaMF") != nullptr, c.menuField);
  EXPECT_EQ(view->TextOnlyBox() != nullptr, c.checkBox);
  EXPECT_EQ(view->FindView("aaCB") != nullptr, c.checkBox);
  // The two lookups by name would miss an extra child; the count does not. It is 0, 1 or 2.
  EXPECT_EQ(view->CountChildren(), (c.menuField ? 1 : 0) + (c.checkBox ? 1 : 0));
  if (BMenuField* field = view->ResampleField()) {
    EXPECT_EQ(field->Frame(), BRect(8, 56, 192, 80));
    EXPECT_STREQ(field->Label(), "Anti-Aliasing");
    EXPECT_EQ(field->Divider(), 70);
    EXPECT_EQ(field->Flags(), (uint32)(B_WILL_DRAW | B_NAVIGABLE));
    BPopUpMenu* menu = view->ResampleMenu();
    EXPECT_EQ(field->Menu(), menu);
    EXPECT_STREQ(menu->Name(), "Anti-Alias");
    EXPECT_TRUE(menu->IsRadioMode());
    EXPECT_TRUE(menu->IsLabelFromMarked());
    EXPECT_EQ(menu->Layout(), B_ITEMS_IN_COLUMN);
    const char* labels[] = {"None", "2x2 Resampling", "4x4 Resampling"};
    const uint32 codes[] = {MSG_RESAMPLE_NONE, MSG_RESAMPLE_2X2, MSG_RESAMPLE_4X4};
    ASSERT_EQ(menu->CountItems(), 3);
    for (int32 i = 0; i < 3; i++) {
      EXPECT_STREQ(menu->ItemAt(i)->Label(), labels[i]);
      EXPECT_EQ(menu->ItemAt(i)->Command(), codes[i]);
    }
  }
  if (BCheckBox* box = view->TextOnlyBox()) {
    EXPECT_EQ(box->Frame(), BRect(8, 82, 192, 106));
    EXPECT_STREQ(box->Label(), "Anti-alias text only");
    EXPECT_EQ(box->Command(), (uint32)MSG_TEXT_ONLY);
  }
}

TEST(ConfigView, DrawsItsTextsWhereTheLayoutPutsThem) {
  const CapabilityCase& c = current_case();
  std::unique_ptr<EPSConfigView> view = ui_test::make_config_view();
  ASSERT_NE(view, nullptr);
  // Declared after the view, so it is destroyed first and takes the view out of the bitmap before
  // the unique_ptr deletes it.
  ui_test::Picture picture(view.get());
  auto block = kit_ui_test::block_of(picture.bitmap);
  EXPECT_TRUE(kit_ui_test::write_png(
      kit_ui_test::artefact_path(std::string("config-view-") + c.name + ".png"), block));

  EXPECT_GT(kit_ui_test::count_dark_pixels(block, text_box(BPoint(8, 16), 50)), 60) << "heading";
  EXPECT_GT(kit_ui_test::count_dark_pixels(block, text_box(BPoint(8, 32), 30)), 20) << "version";
  EXPECT_GT(kit_ui_test::count_dark_pixels(block, text_box(BPoint(8, 48), 150)), 60) << "copyright";
  // Nothing beside the heading and the version, nor above the heading.
  EXPECT_EQ(kit_ui_test::count_dark_pixels(block, BRect(90, 0, 200, 36)), 0);
  // The heading's box starts at y = 4, so these top rows lie clear of it.
  EXPECT_EQ(kit_ui_test::count_dark_pixels(block, BRect(0, 0, 200, 2)), 0);
  EXPECT_EQ(kit_ui_test::count_pixels_unlike(block, BRect(0, 0, 7, 122),
                                             ui_color(B_PANEL_BACKGROUND_COLOR)),
            0)
      << "the left margin is bare panel";

  // The two warning boxes cover y 86 to 101 and 102 to 117, while the check box's frame covers 82
  // to 106. Ink of the one therefore counts as ink of the other, and the checks below are limited
  // to the cases where only one can be there.
  int warningInk = kit_ui_test::count_dark_pixels(block, text_box(BPoint(8, 98), 150)) +
                   kit_ui_test::count_dark_pixels(block, text_box(BPoint(8, 114), 150));
  int controlInk = kit_ui_test::count_dark_pixels(block, BRect(8, 56, 192, 80));
  int boxInk = kit_ui_test::count_dark_pixels(block, BRect(8, 82, 192, 106));
  if (c.warnings) {
    EXPECT_GT(kit_ui_test::count_dark_pixels(block, text_box(BPoint(8, 98), 150)), 60);
    EXPECT_GT(kit_ui_test::count_dark_pixels(block, text_box(BPoint(8, 114), 150)), 60);
  } else if (!c.checkBox) {
    // With the check box present its label falls into the warning boxes, so nothing can be said
    // about warning ink in that case.
    EXPECT_EQ(warningInk, 0) << "no warning lines";
  }
  // The menu field ends at y = 80, above the first warning's box at 86, so this holds for every
  // case without a condition.
  EXPECT_EQ(controlInk > 0, c.menuField);
  if (!c.warnings) {
    EXPECT_EQ(boxInk > 0, c.checkBox);
  }
  if (!c.menuField && !c.checkBox && !c.warnings) {
    EXPECT_EQ(kit_ui_test::count_dark_pixels(block, BRect(0, 52, 200, 122)), 0);
  }
}

// The probe runs for each new view while it has found nothing usable, and never again after.
TEST(ConfigView, ProbesTheLibraryAgainOnlyWhileNothingUsableWasFound) {
  const CapabilityCase& c = current_case();
  // The view is dropped at once; only the probe that its making may run matters here.
  ui_test::make_config_view();
  int before = ui_test::count_interpreter_starts();
  if (!c.libraryLoads) {
    // A count of -1 means that no log could be read, which differs from 0, a loaded library with
    // no start logged.
    EXPECT_EQ(before, -1) << "no library was loaded";
    return;
  }
  ASSERT_GE(before, 1);
  ui_test::make_config_view();
  int after = ui_test::count_interpreter_starts();
  // Counts are compared with each other, not with fixed numbers, since tests run earlier in the
  // same process may have logged starts too. In cap0 the second view must add a start; in cap1,
  // cap3 and cap7 it must not.
  if (c.warnings)
    EXPECT_GT(after, before);
  else
    EXPECT_EQ(after, before);
}
