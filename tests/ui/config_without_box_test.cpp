// With the alpha devices but not the text-alpha ones the view has the menu field alone.
#include <gtest/gtest.h>

#include <Message.h>
#include <PopUpMenu.h>

#include "ui/config_view_support.h"

TEST(ConfigViewWithoutBox, SizesAreStoredAndTheTextOnlyMessageChangesNothing) {
  const struct {
    uint32 what;
    int32 resampleAfter;
    bool dirtyAfter;
  } cases[] = {
      {MSG_RESAMPLE_NONE, 0, true},
      {MSG_RESAMPLE_2X2, 2, true},
      {MSG_RESAMPLE_4X4, 4, true},
      {MSG_TEXT_ONLY, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from 2 with a clear flag, the 2x2 row shows that choosing the stored size again
    // still sets dirty, and the text only row that its message leaves both alone.
    ui_test::set_settings(2, 1);
    std::unique_ptr<EPSConfigView> view = ui_test::make_config_view();
    ASSERT_EQ(view->TextOnlyBox(), nullptr);
    ASSERT_NE(view->ResampleMenu(), nullptr);
    BMessage message(c.what);
    view->MessageReceived(&message);
    EPSSettings after = ui_test::copy_settings();
    EXPECT_EQ(after.resample, c.resampleAfter);
    // The stored choice stays 1 in every row, even after None, though no box shows it.
    EXPECT_EQ(after.text_only, 1);
    EXPECT_EQ(after.dirty, c.dirtyAfter);
  }
}
