// X input events as the kit's views receive them.
#ifndef KIT_INTERFACE_X_INPUT_H
#define KIT_INTERFACE_X_INPUT_H

#include <SupportDefs.h>
#include "x_calls.h"

// The bytes KeyDown gets for a key event, at most 7 and NUL-terminated; 0 when none.
int32 x_key_bytes(XKeyEvent* event, char bytes[8]);
// The kit's button bits for an event's state, with the event's own button (0 for none) held
// or let go.
uint32 x_buttons(unsigned int state, unsigned int button, bool pressed);
// Whether the button is a wheel step rather than a button.
bool x_is_wheel(unsigned int button);

class ViewInput;

// Hands a press, a release or a move to a tree's input, at the event's place in the window.
void x_deliver_press(ViewInput* input, const XButtonEvent& event);
void x_deliver_release(ViewInput* input, const XButtonEvent& event);
void x_deliver_move(ViewInput* input, const XMotionEvent& event);

#endif
