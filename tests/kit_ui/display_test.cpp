// The kit's windows on a real X server: placement, the close box, pop-up menus and alerts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include <Alert.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "kit_ui/message_recorder.h"
#include "kit_ui/x_server.h"

using kit_ui_test::MessageRecorder;
using kit_ui_test::XServer;

namespace {

// The longest wait for one thing to happen, in milliseconds. snooze takes microseconds, so the
// loops below convert.
constexpr int kWaitMs = 3000;

struct DisplayTest : ::testing::Test {
  void SetUp() override {
    // A machine without Xvfb skips these tests, while an Xvfb that is present but does not start
    // fails them.
    if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    server = std::make_unique<XServer>(640, 480);
    ASSERT_TRUE(server->Started()) << "Xvfb did not start";
    // Must happen before the test body creates its first window, so that the kit connects to this
    // private server and not to the user's display.
    setenv("DISPLAY", server->Name().c_str(), 1);
  }
  std::unique_ptr<XServer> server;
};

// Reports its own destruction through a flag, since a window that closes deletes itself and can no
// longer be asked. The flag must outlive the window.
class ClosingWindow : public BWindow {
 public:
  ClosingWindow(BRect frame, std::atomic<bool>* gone)
      : BWindow(frame, "Kit Test", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
        fGone(gone) {}
  ~ClosingWindow() override { *fGone = true; }

 private:
  std::atomic<bool>* fGone;
};

bool wait_for(const std::atomic<bool>& flag) {
  // 300 rounds of 10 ms make up the 3 seconds. The flag is read once more after the loop, so a
  // change during the last pause still counts.
  for (int i = 0; i < kWaitMs / 10 && !flag; i++) snooze(10000);
  return flag;
}

void press_key(Display* display, KeySym key) {
  // XTest sends key codes and not symbols, so the symbol is first looked up in the server's
  // keyboard map.
  KeyCode code = XKeysymToKeycode(display, key);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  // Sends the buffered requests and waits until the server has handled them. Without it the key
  // events could stay in the client's buffer.
  XSync(display, False);
}

}  // namespace

TEST_F(DisplayTest, WindowStandsWhereMovedAndItsCloseBoxEndsIt) {
  std::atomic<bool> gone{false};
  ClosingWindow* window = new ClosingWindow(BRect(0, 0, 99, 49), &gone);
  ASSERT_EQ(window->InitCheck(), B_OK);
  window->MoveTo(BPoint(123, 45));
  window->Show();
  Window shown = server->WaitForWindow("Kit Test", kWaitMs);
  ASSERT_NE(shown, 0u);
  // The frame is 99 by 49 between its edges, so moving its corner to (123, 45) puts the other
  // corner at (222, 94).
  EXPECT_EQ(server->Geometry(shown), BRect(123, 45, 222, 94));
  EXPECT_EQ(window->ConvertToScreen(BPoint(0, 0)), BPoint(123, 45));
  // From here on the window may delete itself at any moment, so the window pointer is not used
  // again.
  server->SendDeleteWindow(shown);
  EXPECT_TRUE(wait_for(gone));
  EXPECT_TRUE(server->WaitUntilGone(shown, kWaitMs));
}

// Escape and a click outside close the menu without a choice; a click on an item chooses it.
TEST_F(DisplayTest, PopUpMenuClosesOnEscapeOrOutsideClickAndSendsTheChosenItem) {
  MessageRecorder* recorder = new MessageRecorder;
  recorder->Run();
  std::atomic<bool> gone{false};
  ClosingWindow* window = new ClosingWindow(BRect(0, 0, 199, 59), &gone);
  BPopUpMenu* menu = new BPopUpMenu("menu");
  for (uint32 code : {'it0 ', 'it1 ', 'it2 '}) {
    BMenuItem* item = new BMenuItem("Item", new BMessage(code));
    item->SetTarget(recorder);
    menu->AddItem(item);
  }
  menu->ItemAt(0)->SetMarked(true);
  BMenuField* field = new BMenuField(BRect(10, 10, 190, 34), "field", "Menu", menu);
  field->SetDivider(50);
  window->AddChild(field);
  window->MoveTo(BPoint(100, 100));
  window->Show();
  ASSERT_NE(server->WaitForWindow("Kit Test", kWaitMs), 0u);
  // Window origin, field origin, then a point inside the field: (190, 122) on the screen. The 80
  // lies beyond the divider at 50, so the click hits the menu part and not the label.
  const int boxX = 100 + 10 + 80, boxY = 100 + 10 + 12;

  server->Click(boxX, boxY);
  Window popUp = server->WaitForPopUp(kWaitMs);
  ASSERT_NE(popUp, 0u);
  press_key(server->Connection(), XK_Escape);
  EXPECT_TRUE(server->WaitUntilGone(popUp, kWaitMs));

  server->Click(boxX, boxY);
  popUp = server->WaitForPopUp(kWaitMs);
  ASSERT_NE(popUp, 0u);
  // On the 640 by 480 screen but well outside the window, which covers x 100 to 299 and y 100 to
  // 159.
  server->Click(600, 400);
  EXPECT_TRUE(server->WaitUntilGone(popUp, kWaitMs));
  EXPECT_TRUE(recorder->Settle().empty()) << "closing chose nothing";

  server->Click(boxX, boxY);
  popUp = server->WaitForPopUp(kWaitMs);
  ASSERT_NE(popUp, 0u);
  BRect frame = server->Geometry(popUp);
  EXPECT_LE(frame.top, boxY) << "the marked item opens over the field";
  // With three rows of equal height, 5/6 of the way down is the middle of the last one. In a menu
  // 60 pixels high that is 50 below the top, inside the row from 40 to 59.
  server->Click((int)frame.left + 20, (int)(frame.top + (frame.Height() + 1) * 5 / 6));
  EXPECT_TRUE(server->WaitUntilGone(popUp, kWaitMs));
  // The menu's thread sends the choice; wait for it rather than for what is queued now.
  std::vector<kit_ui_test::Received> got = recorder->WaitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].what, (uint32)'it2 ');
  // The lock is needed for Quit, and it also keeps the window's thread away while the mark is
  // read.
  window->Lock();
  EXPECT_EQ(menu->FindMarkedIndex(), 2);
  window->Quit();
  // The recorder goes last because the menu items use it as their target.
  kit_ui_test::quit_looper(recorder);
}

TEST_F(DisplayTest, AlertGoWaitsForItsButton) {
  // Starts at a value that is no button index, so an early return of Go would show.
  std::atomic<int32> answer{-2};
  // Go blocks its caller, so it runs on a thread of its own while this one plays the user.
  std::thread caller([&] {
    BAlert* alert = new BAlert("Error", "Something is wrong here!", "OK");
    answer = alert->Go();
  });
  Window shown = server->WaitForWindow("Error", kWaitMs);
  ASSERT_NE(shown, 0u);
  snooze(100000);
  EXPECT_EQ(answer, -2) << "Go returns only once a button is pressed";
  int ink = 0;
  // A window can be on the screen before its contents are drawn, so the count is repeated for up
  // to 3 seconds and stops once more than 30 dark pixels are found.
  for (int i = 0; i < kWaitMs / 20 && ink <= 30; i++) {
    snooze(20000);
    ink = server->CountDarkPixels(shown, BRect(0, 0, 299, 40));
  }
  EXPECT_GT(ink, 30) << "the text is drawn";
  BRect frame = server->Geometry(shown);
  // The only button stands at the bottom right.
  server->Click((int)frame.right - 40, (int)frame.bottom - 22);
  // Joining waits until Go has returned and its result is stored, so answer is final when it is
  // checked.
  caller.join();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(server->WaitUntilGone(shown, kWaitMs));
}
