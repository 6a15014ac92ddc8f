/*
 * Translates X key and button events into the kit's bytes and button bits, and hands pointer
 * events to a ViewInput. Two tables hold the translations, and the x_deliver functions combine
 * them with the event's place.
 */
#include "x_input.h"

#include <string.h>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>

#include "view_input.h"

namespace {

struct KeyBytes {
  KeySym key;
  char byte;
};

// Shift and Tab usually arrive as XK_ISO_Left_Tab, which becomes a plain B_TAB here.
constexpr KeyBytes kKeys[] = {
    {XK_Escape, B_ESCAPE},       {XK_Tab, B_TAB},           {XK_ISO_Left_Tab, B_TAB},
    {XK_Return, B_ENTER},        {XK_KP_Enter, B_ENTER},    {XK_BackSpace, B_BACKSPACE},
    {XK_Left, B_LEFT_ARROW},     {XK_Right, B_RIGHT_ARROW}, {XK_Up, B_UP_ARROW},
    {XK_Down, B_DOWN_ARROW},     {XK_space, B_SPACE},       {XK_KP_Space, B_SPACE},
};

struct ButtonBit {
  unsigned int button;
  unsigned int mask;
  uint32 bit;
};

constexpr ButtonBit kButtons[] = {
    {Button1, Button1Mask, B_PRIMARY_MOUSE_BUTTON},
    {Button2, Button2Mask, B_TERTIARY_MOUSE_BUTTON},
    {Button3, Button3Mask, B_SECONDARY_MOUSE_BUTTON},
};

}  // namespace

int32 x_key_bytes(XKeyEvent* event, char bytes[8]) {
  KeySym key = NoSymbol;
  // Seven of the eight bytes are offered, which leaves room for the NUL. A key found in the table
  // overrides the text from this call, and arrows get their byte there.
  int32 length = XLookupString(event, bytes, 7, &key, nullptr);
  for (const KeyBytes& entry : kKeys) {
    if (entry.key == key) {
      bytes[0] = entry.byte;
      bytes[1] = '\0';
      return 1;
    }
  }
  if (length < 0) length = 0;
  bytes[length] = '\0';
  return length;
}

// X reports the state from just before the event, so the event's own button is corrected by
// pressed. Pressing Button1 with state 0 gives the primary bit; releasing it with Button1Mask set
// gives 0.
uint32 x_buttons(unsigned int state, unsigned int button, bool pressed) {
  uint32 buttons = 0;
  for (const ButtonBit& entry : kButtons) {
    bool held = (state & entry.mask) != 0;
    if (entry.button == button) held = pressed;
    if (held) buttons |= entry.bit;
  }
  return buttons;
}

// X sends wheel steps as buttons: 4 and 5 vertical, 6 and 7 horizontal.
bool x_is_wheel(unsigned int button) { return button >= Button4 && button <= 7; }

void x_deliver_press(ViewInput* input, const XButtonEvent& event) {
  input->Press(BPoint(event.x, event.y), x_buttons(event.state, event.button, true));
}

void x_deliver_release(ViewInput* input, const XButtonEvent& event) {
  input->Release(BPoint(event.x, event.y), x_buttons(event.state, event.button, false));
}

void x_deliver_move(ViewInput* input, const XMotionEvent& event) {
  input->Move(BPoint(event.x, event.y), x_buttons(event.state, 0, false));
}
