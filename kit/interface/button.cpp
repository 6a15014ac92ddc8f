/*
 * Draws a push button and turns a click or a key into an Invoke. A press sets fTracking, which
 * darkens the face until the release; only a release inside the bounds counts as a click.
 */
#include <math.h>

#include <Button.h>

#include "control_look.h"

namespace {

constexpr rgb_color kFace = {232, 232, 232, 255};
constexpr rgb_color kFacePressed = {190, 190, 190, 255};

}  // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags) {}

BButton::~BButton() = default;

void BButton::Draw(BRect) {
  BRect face = Bounds().InsetByCopy(1, 1);
  SetDrawingMode(B_OP_COPY);
  SetHighColor(fTracking ? kFacePressed : kFace);
  FillRect(face);
  // The disabled border wins over the focus border.
  SetHighColor(!IsEnabled() ? kControlBorderDisabled
               : IsFocus()  ? ui_color(B_NAVIGATION_BASE_COLOR)
                            : kControlBorder);
  StrokeRect(face);
  if (Label() == nullptr) return;
  float baseline = centred_baseline(this, 0, Bounds().Height());
  // Width() is one less than the pixels across, hence the + 1: a 40-pixel label in a 75-pixel
  // button starts at 17.
  float x = floorf((Bounds().Width() + 1 - StringWidth(Label())) / 2);
  SetDrawingMode(B_OP_OVER);
  SetHighColor(LabelColor());
  DrawString(Label(), BPoint(x, baseline));
}

void BButton::MouseDown(BPoint) {
  if (!IsEnabled()) return;
  fTracking = true;
  MakeFocus(true);
  Invalidate();
}

void BButton::MouseUp(BPoint where) {
  bool click = fTracking && Bounds().Contains(where);
  fTracking = false;
  Invalidate();
  // Enabled is tested again because the button may have been disabled since the press.
  if (click && IsEnabled()) Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes) {
  if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
    if (IsEnabled()) Invoke();
    // A disabled button still swallows Space and Enter; other keys go to BControl.
    return;
  }
  BControl::KeyDown(bytes, numBytes);
}
