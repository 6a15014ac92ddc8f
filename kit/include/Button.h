// A push button: a click, or the space bar or Enter while it has the focus, sends its message.
#ifndef KIT_BUTTON_H
#define KIT_BUTTON_H

#include <Control.h>

class BButton : public BControl {
 public:
  BButton(BRect frame, const char* name, const char* label, BMessage* message,
          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
          uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BButton() override;

  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;

 private:
  bool fTracking = false;
};

#endif
