/*
 * Keeps the label, value and enabled state that the controls share, and sends their message. Each
 * setter asks for a redraw, and those for value and state skip it when nothing changes. Setting a
 * value sends nothing; that takes an Invoke.
 */
#include <stdlib.h>
#include <string.h>

#include <Control.h>
#include <Window.h>

#include "control_look.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr) {
  SetLabel(label);
}

BControl::~BControl() { free(fLabel); }

void BControl::AttachedToWindow() {
  if (Parent() != nullptr) SetViewColor(Parent()->ViewColor());
  // The window is only the default target: one set before attaching is kept.
  if (!Messenger().IsValid() && Window() != nullptr) SetTarget(Window());
}

void BControl::SetLabel(const char* label) {
  free(fLabel);
  fLabel = label != nullptr ? strdup(label) : nullptr;
  Invalidate();
}

void BControl::SetValue(int32 value) {
  if (value == fValue) return;
  fValue = value;
  Invalidate();
}

void BControl::SetEnabled(bool enabled) {
  if (enabled == fEnabled) return;
  fEnabled = enabled;
  Invalidate();
}

status_t BControl::Invoke(BMessage* message) {
  BMessage* source = message != nullptr ? message : Message();
  if (source == nullptr) return B_BAD_VALUE;
  // Works on a copy so that the control's own message does not gather another "be:value" at each
  // Invoke.
  BMessage sent(*source);
  sent.AddInt32("be:value", fValue);
  return BInvoker::Invoke(&sent);
}

rgb_color BControl::LabelColor() const {
  return fEnabled ? ui_color(B_CONTROL_TEXT_COLOR) : kControlTextDisabled;
}
