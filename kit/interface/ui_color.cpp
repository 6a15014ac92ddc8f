/*
 * Looks a colour up in a fixed table, from the top to the first match.
 */
#include <InterfaceDefs.h>

namespace {

struct NamedColor {
  color_which which;
  rgb_color color;
};

// The platform's light grey panels and the colours drawn on them.
constexpr NamedColor kColors[] = {
    {B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
    {B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
    {B_CONTROL_BACKGROUND_COLOR, {245, 245, 245, 255}},
    {B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
    {B_CONTROL_BORDER_COLOR, {120, 120, 120, 255}},
    {B_CONTROL_HIGHLIGHT_COLOR, {115, 120, 184, 255}},
    {B_MENU_BACKGROUND_COLOR, {219, 219, 219, 255}},
    {B_MENU_SELECTED_BACKGROUND_COLOR, {168, 168, 168, 255}},
    {B_MENU_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
    {B_MENU_SELECTED_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
    {B_NAVIGATION_BASE_COLOR, {0, 0, 229, 255}},
};

// Opaque black, the same as the listed text colours, so a caller cannot tell from the result that
// its constant is absent.
constexpr rgb_color kUnknownColor = {0, 0, 0, 255};

}  // namespace

// The table is built at compile time, so this also works while other files' static objects are
// being constructed.
rgb_color ui_color(color_which which) {
  for (const NamedColor& entry : kColors)
    if (entry.which == which) return entry.color;
  return kUnknownColor;
}
