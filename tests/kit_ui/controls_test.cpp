// Check boxes, menus and menu fields without a display: what a click or a key does, what is
// sent to the target, and how a disabled control looks and behaves.
#include <gtest/gtest.h>

#include <Application.h>
#include <Bitmap.h>
#include <CheckBox.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "kit_ui/message_recorder.h"
#include "kit_ui/picture_file.h"

using kit_ui_test::MessageRecorder;
using kit_ui_test::Received;

namespace {

constexpr uint32 kToggled = 'togl';

// Gives each test its own running recorder, so messages from one test cannot be counted in
// another. The recorder is a looper with its own thread, which is why TearDown hands it to
// quit_looper instead of deleting it.
struct RecorderFixture : ::testing::Test {
  void SetUp() override {
    recorder = new MessageRecorder;
    recorder->Run();
  }
  void TearDown() override { kit_ui_test::quit_looper(recorder); }
  MessageRecorder* recorder = nullptr;
};

using CheckBoxTest = RecorderFixture;
using MenuTest = RecorderFixture;

// Calls the mouse hooks directly on the calling thread, with points in the view's own coordinates,
// so no window or event queue is involved.
void click(BView* view, BPoint where) {
  view->MouseDown(where);
  view->MouseUp(where);
}

struct CheckBoxCase {
  const char* name;
  bool enabled;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get all they
  // need from the box passed in.
  void (*act)(BCheckBox*);
  int32 valueAfter;
  int messagesSent;
};

const CheckBoxCase kCheckBoxCases[] = {
    {"click", true, [](BCheckBox* box) { click(box, BPoint(5, 10)); }, 1, 1},
    {"two clicks", true,
     [](BCheckBox* box) {
       // The value goes from 0 to 1 and back to 0. Both changes send a message, hence two messages
       // although the final value equals the first.
       click(box, BPoint(5, 10));
       click(box, BPoint(50, 10));
     },
     0, 2},
    {"space bar", true, [](BCheckBox* box) { box->KeyDown(" ", 1); }, 1, 1},
    {"other key", true, [](BCheckBox* box) { box->KeyDown("x", 1); }, 0, 0},
    {"released outside", true,
     [](BCheckBox* box) {
       box->MouseDown(BPoint(5, 10));
       // The box is only 150 wide, so x 500 lies outside it and the release must cancel the press.
       box->MouseUp(BPoint(500, 10));
     },
     0, 0},
    {"disabled click", false, [](BCheckBox* box) { click(box, BPoint(5, 10)); }, 0, 0},
    {"disabled space", false, [](BCheckBox* box) { box->KeyDown(" ", 1); }, 0, 0},
};

}  // namespace

TEST_F(CheckBoxTest, TogglesAndSendsItsValueOnlyWhenEnabled) {
  for (const CheckBoxCase& c : kCheckBoxCases) {
    SCOPED_TRACE(c.name);
    // A new box for each case starts at value 0, so the cases do not depend on their order.
    BCheckBox box(BRect(0, 0, 150, 23), "box", "Tick me", new BMessage(kToggled));
    EXPECT_EQ(box.SetTarget(recorder), B_OK);
    box.SetEnabled(c.enabled);
    // The recorder is shared by all cases and its list keeps growing, so only the difference
    // counts. After the first case it holds 1 message, so "two clicks" starts with before at 1,
    // ends with 3 and has sent 2. Settling here also keeps late messages from earlier cases out of
    // the count.
    size_t before = recorder->Settle().size();
    c.act(&box);
    std::vector<Received> got = recorder->Settle();
    EXPECT_EQ(box.Value(), c.valueAfter);
    // Must be an assertion, because back() below is undefined on an empty list.
    ASSERT_EQ((int)(got.size() - before), c.messagesSent);
    if (c.messagesSent > 0) {
      EXPECT_EQ(got.back().what, kToggled);
      EXPECT_EQ(got.back().value, c.valueAfter) << "the message tells the new value";
    }
  }
}

// A disabled control draws its label dimmed: no black text pixels.
TEST(ControlLook, DisabledControlsDrawDimmedLabels) {
  // The enabled pass is the control for the disabled one: it proves that the areas and the
  // darkness limit do find the text, so a count of 0 afterwards means dimmed and not missed.
  for (bool enabled : {true, false}) {
    BBitmap bitmap(BRect(0, 0, 199, 49), B_RGB32, true);
    BView* panel = new BView(bitmap.Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
    panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    BCheckBox* box = new BCheckBox(BRect(0, 0, 199, 23), "box", "Anti-alias text only", nullptr);
    BPopUpMenu* menu = new BPopUpMenu("menu");
    menu->AddItem(new BMenuItem("None", nullptr));
    menu->ItemAt(0)->SetMarked(true);
    BMenuField* field = new BMenuField(BRect(0, 25, 199, 49), "field", "Label", menu);
    field->SetDivider(60);
    box->SetEnabled(enabled);
    field->SetEnabled(enabled);
    panel->AddChild(box);
    panel->AddChild(field);
    // The bitmap takes over the panel, and with it the box and the field, so none of the three is
    // deleted here.
    bitmap.AddChild(panel);
    // Draws the panel and its children at once on this thread, so the pixels can be read right
    // after it returns.
    panel->DrawTree(panel->Bounds());
    auto block = kit_ui_test::block_of(bitmap);
    // The areas are in bitmap coordinates. The first starts at x 20 to leave out the check box's
    // own square; the other two lie on either side of the divider at 60, so the field's label and
    // its menu text are counted apart.
    int boxLabel = kit_ui_test::count_dark_pixels(block, BRect(20, 0, 199, 23), 60);
    int fieldLabel = kit_ui_test::count_dark_pixels(block, BRect(0, 25, 58, 49), 60);
    int fieldText = kit_ui_test::count_dark_pixels(block, BRect(62, 28, 150, 44), 60);
    if (enabled) {
      EXPECT_GT(boxLabel, 20);
      EXPECT_GT(fieldLabel, 10);
      EXPECT_GT(fieldText, 10);
    } else {
      EXPECT_EQ(boxLabel, 0);
      EXPECT_EQ(fieldLabel, 0);
      EXPECT_EQ(fieldText, 0);
    }
  }
}

TEST_F(MenuTest, RadioModeKeepsOneMarkAndTheFieldShowsIt) {
  // The two flags turn on radio mode and taking the label from the marked item. The checks below
  // rely on both.
  BPopUpMenu* menu = new BPopUpMenu("Choices", true, true, B_ITEMS_IN_COLUMN);
  for (const char* label : {"One", "Two", "Three"}) menu->AddItem(new BMenuItem(label, nullptr));
  BMenuField field(BRect(0, 0, 180, 23), "field", "Pick", menu);
  EXPECT_STREQ(field.MenuLabel(), "Choices") << "nothing marked yet";
  // Marking item 2 and then item 1 must leave only item 1 marked, so the second call also has to
  // clear the first mark.
  menu->ItemAt(2)->SetMarked(true);
  menu->ItemAt(1)->SetMarked(true);
  EXPECT_EQ(menu->FindMarkedIndex(), 1);
  EXPECT_FALSE(menu->ItemAt(2)->IsMarked());
  EXPECT_STREQ(field.MenuLabel(), "Two");
  EXPECT_TRUE(field.IsInvalid()) << "the field redraws when the mark moves";
}

TEST_F(MenuTest, ChoosingAnItemMarksItAndSendsItsMessage) {
  BPopUpMenu* menu = new BPopUpMenu("Choices");
  const uint32 codes[] = {'ch0 ', 'ch1 ', 'ch2 '};
  for (uint32 code : codes) menu->AddItem(new BMenuItem("item", new BMessage(code)));
  // Each item has a target of its own, so it is set item by item and not once on the menu.
  for (int32 i = 0; i < menu->CountItems(); i++) menu->ItemAt(i)->SetTarget(recorder);
  BMenuField field(BRect(0, 0, 180, 23), "field", "Pick", menu);
  menu->ResizeToPreferred(100);
  // Width() is right minus left, one less than the number of pixels: a menu 100 pixels wide
  // reports 99.
  EXPECT_EQ(menu->Bounds().Width() + 1, 100);
  BRect row = menu->ItemFrame(2);
  EXPECT_EQ(menu->ItemIndexAt(BPoint(10, row.top + 1)), 2) << "items stand in a column";
  // The release alone makes the choice; no press on the menu has to come first.
  menu->MouseUp(BPoint(10, row.top + 1));
  menu->ItemAt(0)->SetEnabled(false);
  // Item 0 was disabled just above, so this choice must neither send a message nor move the mark
  // away from item 2.
  menu->ChooseItem(0);
  std::vector<Received> got = recorder->Settle();
  ASSERT_EQ(got.size(), 1u) << "a disabled item sends nothing";
  EXPECT_EQ(got[0].what, codes[2]);
  EXPECT_EQ(menu->FindMarkedIndex(), 2);
}

TEST(Application, NeedsADisplayAndAnApplicationSignature) {
  status_t status = B_OK;
  {
    // The inner block ends the application's life before the next check, which shows that its
    // destructor clears be_app.
    BApplication application("application/x-vnd.test-kit", &status);
    EXPECT_EQ(status, B_NO_DISPLAY) << "this test runs without DISPLAY";
    EXPECT_EQ(be_app, &application);
  }
  EXPECT_EQ(be_app, nullptr);
  BApplication wrong("text/plain", &status);
  // There is still no display here, yet the status is B_BAD_VALUE, so a wrong signature takes
  // precedence over a missing display.
  EXPECT_EQ(status, B_BAD_VALUE);
}

// A window without a display still holds its views, calls their hooks in order and runs
// their messages on its own thread.
TEST(WindowWithoutDisplay, AttachesViewsAndDeliversTheirMessages) {
  class Hooked : public BView {
   public:
    Hooked(const char* name, std::vector<std::string>* log)
        : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_NONE, 0), fLog(log) {}
    void AttachedToWindow() override { fLog->push_back(std::string("attached ") + Name()); }
    void AllAttached() override { fLog->push_back(std::string("all ") + Name()); }
    void MessageReceived(BMessage* message) override {
      // find_thread(nullptr) gives the id of the calling thread. It is stored before fGot because
      // the test polls fGot: once that is non-zero, the thread id is already there.
      fThreadSeen = find_thread(nullptr);
      fGot = message->what;
    }
    // A plain vector is enough, unlike the atomics below: the attach hooks fill it during AddChild
    // on the test's thread, and it is compared before Show.
    std::vector<std::string>* fLog;
    std::atomic<uint32> fGot{0};
    std::atomic<thread_id> fThreadSeen{0};
  };
  std::vector<std::string> log;
  BWindow* window = new BWindow(BRect(0, 0, 50, 50), "headless", B_TITLED_WINDOW, 0);
  EXPECT_EQ(window->InitCheck(), B_NO_DISPLAY);
  Hooked* parent = new Hooked("parent", &log);
  Hooked* child = new Hooked("child", &log);
  // The child joins the parent first, so the single AddChild on the window attaches both.
  // AttachedToWindow then runs from parent to child, and AllAttached from child to parent.
  parent->AddChild(child);
  window->AddChild(parent);
  EXPECT_EQ(log, (std::vector<std::string>{"attached parent", "attached child", "all child",
                                           "all parent"}));
  EXPECT_EQ(child->Looper(), window);
  EXPECT_EQ(child->Window(), window);
  window->Show();
  BMessenger(child).SendMessage('hi  ');
  // Waits at most 200 times 10 ms, about 2 seconds, and ends as soon as the message has arrived.
  for (int i = 0; i < 200 && child->fGot == 0; i++) snooze(10000);
  EXPECT_EQ(child->fGot, (uint32)'hi  ');
  EXPECT_EQ(child->fThreadSeen, window->Thread());
  // Quit needs the window locked. It also destroys the window with its views, so parent and child
  // must not be used after it.
  window->Lock();
  window->Quit();
}
