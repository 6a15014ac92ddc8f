/*
 * Draws a box with a label beside it and turns its value over on a click or on Space. Mouse and
 * keyboard both end in Toggle, which sets the value and then sends the message.
 */
#include <math.h>

#include <CheckBox.h>

#include "control_look.h"

namespace {

constexpr float kBoxSize = 12;
constexpr float kBoxLeft = 1;
constexpr float kLabelGap = 6;

}  // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

BCheckBox::~BCheckBox() = default;

BRect BCheckBox::BoxFrame() const {
  // Centres the box in the height: in a view 16 pixels high it takes rows 2 to 13.
  float top = floorf((Bounds().Height() + 1 - kBoxSize) / 2);
  return BRect(kBoxLeft, top, kBoxLeft + kBoxSize - 1, top + kBoxSize - 1);
}

void BCheckBox::Draw(BRect) {
  BRect box = BoxFrame();
  SetDrawingMode(B_OP_COPY);
  SetHighColor(IsEnabled() ? kControlFill : kControlFillDisabled);
  FillRect(box);
  SetHighColor(IsEnabled() ? kControlBorder : kControlBorderDisabled);
  StrokeRect(box);
  // Any value other than B_CONTROL_OFF shows a tick, and Toggle turns any such value off.
  if (Value() != B_CONTROL_OFF) {
    // A tick two pixels thick.
    SetHighColor(IsEnabled() ? kControlText : kControlTextDisabled);
    // The second pass repeats both strokes one row lower, which gives the thickness.
    for (float d = 0; d < 2; d++) {
      StrokeLine(BPoint(box.left + 3, box.top + 5 + d), BPoint(box.left + 5, box.top + 7 + d));
      StrokeLine(BPoint(box.left + 5, box.top + 7 + d), BPoint(box.left + 9, box.top + 3 + d));
    }
  }
  if (Label() == nullptr) return;
  float baseline = centred_baseline(this, 0, Bounds().Height());
  float x = box.right + 1 + kLabelGap;
  SetDrawingMode(B_OP_OVER);
  SetHighColor(LabelColor());
  DrawString(Label(), BPoint(x, baseline));
  // Focus shows as a line two pixels under the label's baseline, so a box without a label, which
  // returns above, shows none.
  if (IsFocus() && IsEnabled()) {
    SetHighColor(ui_color(B_NAVIGATION_BASE_COLOR));
    StrokeLine(BPoint(x, baseline + 2), BPoint(x + StringWidth(Label()), baseline + 2));
  }
}

void BCheckBox::Toggle() {
  // The value changes before Invoke, since BControl::Invoke puts the current value into the
  // message.
  SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
  Invoke();
}

void BCheckBox::MouseDown(BPoint) {
  if (!IsEnabled()) return;
  // Nothing is redrawn for the press itself, as Draw does not depend on fTracking.
  fTracking = true;
  MakeFocus(true);
}

// Turns over when the button is let go inside, as a click.
void BCheckBox::MouseUp(BPoint where) {
  bool click = fTracking && Bounds().Contains(where);
  fTracking = false;
  if (click && IsEnabled()) Toggle();
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes) {
  if (numBytes == 1 && bytes[0] == B_SPACE) {
    if (IsEnabled()) Toggle();
    return;
  }
  BControl::KeyDown(bytes, numBytes);
}
