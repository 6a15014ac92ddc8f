// What the kit's controls share in how they look: their colours, and where a line of text
// sits in a box.
#ifndef KIT_INTERFACE_CONTROL_LOOK_H
#define KIT_INTERFACE_CONTROL_LOOK_H

#include <math.h>

#include <View.h>

inline constexpr rgb_color kControlFill = {250, 250, 250, 255};
inline constexpr rgb_color kControlFillDisabled = {228, 228, 228, 255};
inline constexpr rgb_color kControlBorder = {96, 96, 96, 255};
inline constexpr rgb_color kControlBorderDisabled = {168, 168, 168, 255};
inline constexpr rgb_color kControlText = {0, 0, 0, 255};
inline constexpr rgb_color kControlTextDisabled = {140, 140, 140, 255};

// The baseline that centres the view's font between the two rows, both included.
inline float centred_baseline(const BView* view, float top, float bottom) {
  font_height height;
  view->GetFontHeight(&height);
  return floorf((top + bottom + 1 + ceilf(height.ascent) - ceilf(height.descent)) / 2);
}

#endif
