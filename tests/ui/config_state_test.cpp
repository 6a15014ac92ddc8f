// With every device present: which item is marked and whether the check box is enabled for
// each stored size, what each message does to the settings, and a choice made with the
// controls reaching the settings through the view's window.
#include <gtest/gtest.h>

#include <CheckBox.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "ui/config_view_support.h"

namespace {

struct StoredCase {
  int32 resample;
  int32 textOnly;
  int32 markedIndex;
  bool boxEnabled;
};

constexpr StoredCase kStoredCases[] = {
    {0, 0, 0, false}, {1, 1, 0, false}, {2, 0, 1, true},
    {4, 1, 2, true},  {3, 0, 0, false}, {-4, 1, 0, false},
};

struct MessageCase {
  const char* name;
  int32 resampleBefore;
  int32 textOnlyBefore;
  int32 boxValue;  // the check box's value when the message comes
  uint32 what;
  int32 resampleAfter;
  int32 textOnlyAfter;
  bool dirtyAfter;
  bool boxEnabledAfter;
};

constexpr MessageCase kMessageCases[] = {
    {"none after 2x2 keeps text only", 2, 1, 1, MSG_RESAMPLE_NONE, 0, 1, true, false},
    {"2x2", 0, 0, 0, MSG_RESAMPLE_2X2, 2, 0, true, true},
    {"4x4", 0, 1, 1, MSG_RESAMPLE_4X4, 4, 1, true, true},
    {"repeated size still dirty", 4, 0, 0, MSG_RESAMPLE_4X4, 4, 0, true, true},
    {"text only on", 2, 0, 1, MSG_TEXT_ONLY, 2, 1, true, true},
    {"text only off", 4, 1, 0, MSG_TEXT_ONLY, 4, 0, true, true},
    {"unknown code", 2, 1, 1, 'what', 2, 1, false, true},
};

}  // namespace

TEST(ConfigViewState, MarksTheStoredSizeAndEnablesTheBoxOnlyForTwoOrFour) {
  for (const StoredCase& c : kStoredCases) {
    SCOPED_TRACE(testing::Message() << "resample " << c.resample);
    ui_test::set_settings(c.resample, c.textOnly);
    std::unique_ptr<EPSConfigView> view = ui_test::make_config_view();
    ASSERT_NE(view->ResampleMenu(), nullptr);
    ASSERT_NE(view->TextOnlyBox(), nullptr);
    EXPECT_EQ(view->ResampleMenu()->FindMarkedIndex(), c.markedIndex);
    EXPECT_STREQ(view->ResampleField()->MenuLabel(),
                 view->ResampleMenu()->ItemAt(c.markedIndex)->Label());
    EXPECT_EQ(view->TextOnlyBox()->IsEnabled(), c.boxEnabled);
    EXPECT_EQ(view->TextOnlyBox()->Value(), c.textOnly);
    EPSSettings after = ui_test::copy_settings();
    EXPECT_EQ(after.resample, c.resample) << "building the view changes nothing";
    EXPECT_FALSE(after.dirty);
  }
}

TEST(ConfigViewState, EachMessageStoresItsChoiceAndMarksTheSettingsChanged) {
  for (const MessageCase& c : kMessageCases) {
    SCOPED_TRACE(c.name);
    ui_test::set_settings(c.resampleBefore, c.textOnlyBefore);
    std::unique_ptr<EPSConfigView> view = ui_test::make_config_view();
    view->TextOnlyBox()->SetValue(c.boxValue);
    BMessage message(c.what);
    view->MessageReceived(&message);
    EPSSettings after = ui_test::copy_settings();
    EXPECT_EQ(after.resample, c.resampleAfter);
    EXPECT_EQ(after.text_only, c.textOnlyAfter);
    EXPECT_EQ(after.dirty, c.dirtyAfter);
    EXPECT_EQ(view->TextOnlyBox()->IsEnabled(), c.boxEnabledAfter);
    EXPECT_EQ(view->TextOnlyBox()->Value(), c.boxValue) << "the box's value is the user's";
  }
}

// In a window (here one without a display), AllAttached makes the view the controls' target:
// a click on the box and a chosen item reach the settings on the window's thread.
TEST(ConfigViewState, ControlsReachTheSettingsThroughTheWindow) {
  ui_test::set_settings(0, 0);
  BView* built = ui_test::make_config_view().release();
  EPSConfigView* view = static_cast<EPSConfigView*>(built);
  BWindow* window = new BWindow(BRect(0, 0, 200, 122), "Orvent", B_TITLED_WINDOW, 0);
  window->AddChild(view);
  BLooper* looper = nullptr;
  EXPECT_EQ(view->TextOnlyBox()->Target(&looper), view);
  EXPECT_EQ(looper, window);
  for (int32 i = 0; i < 3; i++) EXPECT_EQ(view->ResampleMenu()->ItemAt(i)->Target(), view);
  window->Show();

  window->Lock();
  view->ResampleMenu()->ChooseItem(1);
  window->Unlock();
  for (int i = 0; i < 200 && !ui_test::copy_settings().dirty; i++) snooze(10000);
  window->Lock();
  EXPECT_TRUE(view->TextOnlyBox()->IsEnabled()) << "2x2 enables the box";
  view->TextOnlyBox()->MouseDown(BPoint(5, 12));
  view->TextOnlyBox()->MouseUp(BPoint(5, 12));
  window->Unlock();
  for (int i = 0; i < 200 && ui_test::copy_settings().text_only == 0; i++) snooze(10000);
  EPSSettings after = ui_test::copy_settings();
  EXPECT_EQ(after.resample, 2);
  EXPECT_EQ(after.text_only, 1);
  EXPECT_TRUE(after.dirty);
  window->Lock();
  window->Quit();
}
