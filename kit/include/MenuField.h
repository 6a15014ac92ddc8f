// A label and, right of the divider, a box that shows the menu's marked item; a click on the
// box opens the menu over it.
#ifndef KIT_MENU_FIELD_H
#define KIT_MENU_FIELD_H

#include <View.h>

class BMenu;

class BMenuField : public BView {
 public:
  // Takes ownership of the menu.
  BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
  ~BMenuField() override;  // deletes the menu

  BMenu* Menu() const { return fMenu; }
  const char* Label() const { return fLabel; }
  void SetLabel(const char* label);
  void SetDivider(float divider);
  float Divider() const { return fDivider; }
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return fEnabled; }
  // What the box shows: the marked item's label when the menu takes its label from it, else
  // the menu's name.
  const char* MenuLabel() const;
  // The box, in view coordinates.
  BRect MenuFrame() const;
  // Opens the menu so that its marked item lies over the box; B_NO_DISPLAY outside a window
  // on a display.
  status_t OpenMenu();

  void AttachedToWindow() override;
  void Draw(BRect updateRect) override;
  void MouseDown(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;

 private:
  char* fLabel = nullptr;
  BMenu* fMenu;
  float fDivider;
  bool fEnabled = true;
};

#endif
