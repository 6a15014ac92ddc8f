#ifndef KIT_INTERFACE_DEFS_H
#define KIT_INTERFACE_DEFS_H

#include <GraphicsDefs.h>

// Resizing modes: one nibble for each edge of the view, left, top, right and bottom from the
// high nibble down, naming the parent's edge that it keeps its distance to (1 left, 2 top,
// 3 right, 4 bottom).
enum {
  B_FOLLOW_NONE = 0,
  B_FOLLOW_ALL = 0x1234,
  B_FOLLOW_LEFT = 0x1010,
  B_FOLLOW_RIGHT = 0x3030,
  B_FOLLOW_LEFT_RIGHT = 0x1030,
  B_FOLLOW_TOP = 0x0202,
  B_FOLLOW_BOTTOM = 0x0404,
  B_FOLLOW_TOP_BOTTOM = 0x0204,
};

// View flags.
enum {
  B_WILL_DRAW = 0x20000000,
  B_NAVIGABLE = 0x02000000,
  B_FRAME_EVENTS = 0x04000000,
};

enum color_which {
  B_PANEL_BACKGROUND_COLOR = 1,
  B_PANEL_TEXT_COLOR = 10,
  B_CONTROL_BACKGROUND_COLOR = 11,
  B_CONTROL_TEXT_COLOR = 12,
  B_CONTROL_BORDER_COLOR = 13,
  B_CONTROL_HIGHLIGHT_COLOR = 14,
  B_MENU_BACKGROUND_COLOR = 2,
  B_MENU_SELECTED_BACKGROUND_COLOR = 6,
  B_MENU_ITEM_TEXT_COLOR = 7,
  B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
  B_NAVIGATION_BASE_COLOR = 4,
};

rgb_color ui_color(color_which which);

// Keys as KeyDown reports them.
enum {
  B_BACKSPACE = 0x08,
  B_TAB = 0x09,
  B_ENTER = 0x0a,
  B_RETURN = 0x0a,
  B_SPACE = 0x20,
  B_ESCAPE = 0x1b,
  B_LEFT_ARROW = 0x1c,
  B_RIGHT_ARROW = 0x1d,
  B_UP_ARROW = 0x1e,
  B_DOWN_ARROW = 0x1f,
};

// How wide an alert's buttons are.
enum button_width {
  B_WIDTH_AS_USUAL,
  B_WIDTH_FROM_WIDEST,
  B_WIDTH_FROM_LABEL,
};

enum alert_type {
  B_EMPTY_ALERT = 0,
  B_INFO_ALERT,
  B_IDEA_ALERT,
  B_WARNING_ALERT,
  B_STOP_ALERT,
};

inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

#endif
