/*
 * Routes pointer and key input to views and keeps track of focus, pressed view and view under the
 * pointer between events. A press captures its view until the next release, so moves in between go
 * there even when the pointer is elsewhere. Points arrive in the top view's coordinates and are
 * converted for the view that gets them.
 */
#include "view_input.h"

#include <vector>

#include <InterfaceDefs.h>
#include <View.h>

namespace {

// Goes through bitmap coordinates, which the views of one tree have in common.
BPoint in_view(BView* view, BPoint inTop, BView* top) {
  return view->ConvertFromBitmap(top->ConvertToBitmap(inTop));
}

// A parent comes before its children and siblings keep their order; this is the order in which Tab
// visits them.
void collect_navigable(BView* view, std::vector<BView*>* found) {
  if (view->Flags() & B_NAVIGABLE) found->push_back(view);
  for (int32 i = 0; i < view->CountChildren(); i++) collect_navigable(view->ChildAt(i), found);
}

}  // namespace

void ViewInput::Press(BPoint where, uint32 buttons) {
  fButtons = buttons;
  BView* view = fTop->ViewAt(where);
  fPressed = view;
  if (view != nullptr) view->MouseDown(in_view(view, where, fTop));
}

void ViewInput::Release(BPoint where, uint32 buttons) {
  fButtons = buttons;
  BView* view = fPressed != nullptr ? fPressed : fTop->ViewAt(where);
  // Cleared before MouseUp, so input that the handler sets off in turn no longer finds this view
  // captured.
  fPressed = nullptr;
  if (view != nullptr) view->MouseUp(in_view(view, where, fTop));
}

void ViewInput::Move(BPoint where, uint32 buttons) {
  fButtons = buttons;
  BView* under = fTop->ViewAt(where);
  if (under != fUnder && fUnder != nullptr && fUnder != fPressed)
    fUnder->MouseMoved(in_view(fUnder, where, fTop), B_EXITED_VIEW, nullptr);
  BView* view = fPressed != nullptr ? fPressed : under;
  if (view != nullptr) {
    // A captured view away from the pointer hears B_OUTSIDE_VIEW; otherwise the view at the last
    // move decides between entering and staying inside.
    uint32 transit = view != under ? B_OUTSIDE_VIEW
                     : view != fUnder ? B_ENTERED_VIEW
                                      : B_INSIDE_VIEW;
    view->MouseMoved(in_view(view, where, fTop), transit, nullptr);
  }
  fUnder = under;
}

void ViewInput::Key(const char* bytes, int32 length) {
  if (length == 1 && bytes[0] == B_TAB) {
    MoveFocus(true);
    return;
  }
  if (fFocus != nullptr) fFocus->KeyDown(bytes, length);
}

void ViewInput::MoveFocus(bool forward) {
  std::vector<BView*> navigable;
  collect_navigable(fTop, &navigable);
  if (navigable.empty()) return;
  // Stands when nothing in the list has the focus. With three views, forward from 2 wraps to 0 and
  // backward from 0 gives (0 + 3 - 1) % 3 = 2; adding count first keeps the unsigned sum from
  // dropping below zero.
  size_t next = 0;
  size_t count = navigable.size();
  for (size_t i = 0; i < count; i++)
    if (navigable[i] == fFocus) next = forward ? (i + 1) % count : (i + count - 1) % count;
  BView* old = fFocus;
  fFocus = navigable[next];
  if (old != nullptr) old->Invalidate();
  fFocus->Invalidate();
}

void ViewInput::Forget(BView* view) {
  if (fFocus == view) fFocus = nullptr;
  if (fPressed == view) fPressed = nullptr;
  if (fUnder == view) fUnder = nullptr;
}
