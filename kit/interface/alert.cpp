/*
 * Shows a message with up to three buttons and holds the caller until one is chosen or the alert
 * goes away. The constructor wraps the text once to find the window's height, and the text view
 * wraps it again at the same width to draw it. A pressed button sends its index to the window,
 * which records it in an outcome shared with Go, then quits. The outcome is separate from the
 * window because Go still reads it after the window is gone.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <Alert.h>
#include <Button.h>
#include <Screen.h>

namespace {

constexpr uint32 kButtonPressed = '_ABP';
constexpr char kWhichField[] = "which";
constexpr float kWidth = 300;
constexpr float kMargin = 12;
constexpr float kLinePitch = 16;
constexpr float kButtonHeight = 24;
constexpr float kButtonGap = 8;
constexpr float kUsualButtonWidth = 75;
constexpr int32 kMaxButtons = 3;

// Splits the text at blanks into lines no wider than `width`; a word wider than that stands
// alone on its line.
std::vector<std::string> wrap_text(const char* text, float width) {
  // A blank or a newline ends a word, and flush_word then either adds it to the current line or
  // starts a new one. Runs of blanks collapse because an empty word is ignored. A newline stores
  // its line even when empty, so blank lines survive.
  std::vector<std::string> lines;
  std::string line, word;
  auto flush_word = [&] {
    if (word.empty()) return;
    std::string longer = line.empty() ? word : line + " " + word;
    // The width is tested only when the line already holds something, which is what lets an
    // overlong word through on its own line.
    if (!line.empty() && be_plain_font->StringWidth(longer.c_str()) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    word.clear();
  };
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; c++) {
    if (*c == '\n') {
      flush_word();
      lines.push_back(line);
      line.clear();
    } else if (*c == ' ') {
      flush_word();
    } else {
      word += *c;
    }
  }
  flush_word();
  // Null or empty text still gives one empty line, so the alert has room for a line. A final
  // newline adds no further line: "a\n" gives just "a".
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// The height stacks margin, text, margin, buttons, margin: two lines give 12 + 32 + 12 + 24 + 12 =
// 92, so the frame runs from 0 to 91. On a valid screen it is centred across, with a third of the
// spare height above it.
BRect alert_frame(size_t lineCount) {
  float height = kMargin + lineCount * kLinePitch + kMargin + kButtonHeight + kMargin;
  BRect frame(0, 0, kWidth - 1, ceilf(height) - 1);
  BScreen screen;
  if (screen.IsValid())
    frame.OffsetTo(floorf((screen.Frame().Width() - frame.Width()) / 2),
                   floorf((screen.Frame().Height() - frame.Height()) / 3));
  return frame;
}

}  // namespace

// The answer passed from the alert to the thread waiting in Go; the mutex guards both finished and
// button.
struct AlertOutcome {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int32 button = -1;

  void Finish(int32 which) {
    std::lock_guard<std::mutex> hold(mutex);
    // The first answer stands, so the -1 from the destructor cannot replace a button already
    // chosen.
    if (finished) return;
    finished = true;
    button = which;
    done.notify_all();
  }
};

class AlertTextView : public BView {
 public:
  AlertTextView(BRect frame, const char* text)
      : BView(frame, "alert text", B_FOLLOW_ALL, B_WILL_DRAW), fText(strdup(text ? text : "")),
        fLines(wrap_text(text, frame.Width() + 1)) {
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
  }
  ~AlertTextView() override { free(fText); }
  const char* Text() const { return fText; }
  void Draw(BRect) override {
    SetDrawingMode(B_OP_OVER);
    SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
    // Each baseline sits 4 pixels above the end of its 16-pixel line: 12, 28 and so on.
    for (size_t i = 0; i < fLines.size(); i++)
      DrawString(fLines[i].c_str(), BPoint(0, (i + 1) * kLinePitch - 4));
  }

 private:
  char* fText;
  std::vector<std::string> fLines;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type)
    : BWindow(alert_frame(wrap_text(text, kWidth - 2 * kMargin).size()), title, B_MODAL_WINDOW,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      fOutcome(std::make_shared<AlertOutcome>()) {
  BRect bounds = Bounds();
  float textBottom = bounds.bottom - kMargin - kButtonHeight - kMargin;
  fTextView = new AlertTextView(BRect(kMargin, kMargin, bounds.right - kMargin, textBottom), text);
  AddChild(fTextView);
  const char* labels[kMaxButtons] = {button0, button1, button2};
  int32 count = 0;
  float widest = kUsualButtonWidth;
  // Labels count up to the first null one; a label after a null is not used.
  while (count < kMaxButtons && labels[count] != nullptr) {
    widest = fmaxf(widest, ceilf(be_plain_font->StringWidth(labels[count]) + 20));
    count++;
  }
  // Buttons stand at the bottom right, the first one leftmost.
  float right = bounds.right - kMargin;
  BButton* last = nullptr;
  // Works from the right edge leftwards, so the last label is placed first. With 75-pixel buttons,
  // the first one placed spans 213 to 287 and the next ends at 205.
  for (int32 i = count - 1; i >= 0; i--) {
    float buttonWidth = width == B_WIDTH_FROM_LABEL
                            ? fmaxf(ceilf(be_plain_font->StringWidth(labels[i]) + 20), 50)
                            : widest;
    BRect frame(right - buttonWidth + 1, bounds.bottom - kMargin - kButtonHeight + 1, right,
                bounds.bottom - kMargin);
    BMessage* message = new BMessage(kButtonPressed);
    message->AddInt32(kWhichField, i);
    BButton* button = new BButton(frame, labels[i], labels[i], message);
    AddChild(button);
    button->SetTarget(this);
    if (last == nullptr) last = button;
    right = frame.left - kButtonGap;
  }
  // The rightmost button takes the focus, so Space or Enter chooses it.
  if (last != nullptr) last->MakeFocus(true);
}

// Releases a caller waiting in Go when the alert goes away without a button.
BAlert::~BAlert() { fOutcome->Finish(-1); }

const char* BAlert::Text() const { return fTextView != nullptr ? fTextView->Text() : ""; }

void BAlert::MessageReceived(BMessage* message) {
  int32 which;
  if (message->what == kButtonPressed && message->FindInt32(kWhichField, &which) == B_OK) {
    // The answer must be recorded before Quit, or the destructor's -1 could come first and stand.
    fOutcome->Finish(which);
    Quit();
    return;
  }
  BWindow::MessageReceived(message);
}

int32 BAlert::Go() {
  // This reference keeps the outcome alive once the alert has dropped its own.
  std::shared_ptr<AlertOutcome> outcome = fOutcome;
  // An alert that could not be set up is quit unseen and gives -1, the same answer as one closed
  // without a button.
  if (InitCheck() != B_OK) {
    Lock();
    Quit();
    return -1;
  }
  // The caller gets its answer once the alert is gone altogether, its display connection
  // closed too, so nothing of it outlives the call.
  KeepThreadForCaller();
  Show();
  unsigned long thread = NativeThread();
  int32 button;
  {
    std::unique_lock<std::mutex> hold(outcome->mutex);
    // The condition also covers an answer given before the wait starts, when the notification has
    // already passed.
    outcome->done.wait(hold, [&] { return outcome->finished; });
    button = outcome->button;
  }
  // The answer arrives while the window's thread is still running; the join waits for its end.
  if (thread != 0) JoinThread(thread);
  return button;
}
