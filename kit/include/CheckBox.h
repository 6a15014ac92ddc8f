// A box with a label that is ticked or not; a click, or the space bar while it has the focus,
// turns it over and sends its message.
#ifndef KIT_CHECK_BOX_H
#define KIT_CHECK_BOX_H

#include <Control.h>

class BCheckBox : public BControl {
 public:
  BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
            uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
            uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BCheckBox() override;

  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void MouseUp(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;
  // Where the box is drawn, in view coordinates.
  BRect BoxFrame() const;

 private:
  void Toggle();

  bool fTracking = false;
};

#endif
