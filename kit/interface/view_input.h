// Hands pointer and key input to the views of one tree: a press to the view under the
// pointer, which then gets the moves and the release; keys to the focused view; Tab moves the
// focus among the navigable views.
#ifndef KIT_INTERFACE_VIEW_INPUT_H
#define KIT_INTERFACE_VIEW_INPUT_H

#include <Point.h>

class BView;

class ViewInput {
 public:
  explicit ViewInput(BView* top) : fTop(top) {}

  // Points in the top view's coordinates.
  void Press(BPoint where, uint32 buttons);
  void Release(BPoint where, uint32 buttons);
  void Move(BPoint where, uint32 buttons);
  void Key(const char* bytes, int32 length);

  uint32 Buttons() const { return fButtons; }
  BView* Focus() const { return fFocus; }
  void SetFocus(BView* view) { fFocus = view; }
  // The view leaves the tree: it gets no more input.
  void Forget(BView* view);

 private:
  void MoveFocus(bool forward);

  BView* fTop;
  BView* fFocus = nullptr;
  BView* fPressed = nullptr;  // gets the moves and the release after a press
  BView* fUnder = nullptr;    // under the pointer at the last move
  uint32 fButtons = 0;
};

#endif
