/*
 * Draws a label and a box with the current choice, and opens the menu over that box on a click or
 * a key. MenuFrame gives the same box to drawing, hit testing and placement. The field is set as
 * the menu's owner, so a new mark in the menu invalidates the field, which asks MenuLabel for the
 * text when it next draws. The field also owns the menu and deletes it.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Window.h>

#include "control_look.h"

namespace {

constexpr float kLabelLeft = 1;
constexpr float kBoxTop = 2;
constexpr float kBoxBottomInset = 4;
constexpr float kBoxRightInset = 1;
constexpr float kTextInset = 6;
constexpr float kArrowWidth = 7;  // the pop-up arrow: a triangle pointing down

}  // namespace

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fMenu(menu) {
  SetLabel(label);
  // A label 40.5 wide puts the box at 46; without a label it starts at the left edge. SetLabel
  // does not move the divider afterwards.
  fDivider = label != nullptr ? floorf(StringWidth(label) + 6) : 0;
  if (fMenu != nullptr) fMenu->SetOwner(this);
}

BMenuField::~BMenuField() {
  // An open menu is shown by the window; it closes before the menu goes.
  if (Window() != nullptr && Window()->IsMenuOpen()) Window()->CloseMenu();
  delete fMenu;
  free(fLabel);
}

void BMenuField::SetLabel(const char* label) {
  free(fLabel);
  fLabel = label != nullptr ? strdup(label) : nullptr;
  Invalidate();
}

void BMenuField::SetDivider(float divider) {
  fDivider = divider;
  Invalidate();
}

void BMenuField::SetEnabled(bool enabled) {
  fEnabled = enabled;
  Invalidate();
}

// A menu that takes its label from the mark still shows its name while nothing is marked.
const char* BMenuField::MenuLabel() const {
  if (fMenu == nullptr) return "";
  if (fMenu->IsLabelFromMarked() && fMenu->FindMarked() != nullptr)
    return fMenu->FindMarked()->Label();
  return fMenu->Name() != nullptr ? fMenu->Name() : "";
}

// With bounds from 0,0 to 99,25 and a divider of 46, the box runs from 46,2 to 98,21.
BRect BMenuField::MenuFrame() const {
  BRect bounds = Bounds();
  return BRect(fDivider, kBoxTop, bounds.right - kBoxRightInset, bounds.bottom - kBoxBottomInset);
}

void BMenuField::AttachedToWindow() {
  // The parent's background makes the area round the box blend in.
  if (Parent() != nullptr) SetViewColor(Parent()->ViewColor());
}

void BMenuField::Draw(BRect) {
  bool enabled = fEnabled && (fMenu == nullptr || fMenu->IsEnabled());
  BRect box = MenuFrame();
  // Centred on the box rather than the whole view, so the label and the choice share one baseline.
  float baseline = centred_baseline(this, box.top, box.bottom);
  SetDrawingMode(B_OP_OVER);
  if (fLabel != nullptr) {
    SetHighColor(enabled ? kControlText : kControlTextDisabled);
    DrawString(fLabel, BPoint(kLabelLeft, baseline));
  }
  SetDrawingMode(B_OP_COPY);
  SetHighColor(enabled ? kControlFill : kControlFillDisabled);
  FillRect(box);
  // Being disabled wins over having the focus, which shows in the border colour alone.
  SetHighColor(!enabled ? kControlBorderDisabled
               : IsFocus() ? ui_color(B_NAVIGATION_BASE_COLOR)
                           : kControlBorder);
  StrokeRect(box);
  SetDrawingMode(B_OP_OVER);
  SetHighColor(enabled ? kControlText : kControlTextDisabled);
  DrawString(MenuLabel(), BPoint(box.left + kTextInset, baseline));
  // For a box ending at 98 the arrow starts at 86. Its four lines span 86 to 92, 87 to 91, 88 to
  // 90 and the single point 89.
  float arrowLeft = box.right - kTextInset - kArrowWidth + 1;
  float arrowTop = floorf((box.top + box.bottom) / 2) - 1;
  for (float row = 0; row * 2 < kArrowWidth; row++)
    StrokeLine(BPoint(arrowLeft + row, arrowTop + row),
               BPoint(arrowLeft + kArrowWidth - 1 - row, arrowTop + row));
}

status_t BMenuField::OpenMenu() {
  if (fMenu == nullptr || Window() == nullptr) return B_NO_DISPLAY;
  BRect box = MenuFrame();
  // Width() is one less than the number of pixels, hence the 1. The resize must come before
  // ItemFrame below, which reads the menu's bounds.
  fMenu->ResizeToPreferred(box.Width() + 1);
  int32 marked = fMenu->FindMarkedIndex();
  if (marked < 0) marked = 0;
  fMenu->Highlight(marked);
  // The marked item opens right over the box, as the platform's pop-up menus do.
  BPoint where = ConvertToScreen(box.LeftTop());
  BRect row = fMenu->ItemFrame(marked);
  // With a box height of 19 and a row height of 17 the row sits 1 pixel below the box's top: for
  // row 1, whose top is 19, the menu moves up by 18. An empty menu has no valid row and opens at
  // the box's corner.
  if (row.IsValid()) where.y -= row.top - floorf((box.Height() - row.Height()) / 2);
  return Window()->OpenMenu(fMenu, where);
}

void BMenuField::MouseDown(BPoint where) {
  if (!fEnabled || fMenu == nullptr || !fMenu->IsEnabled()) return;
  // A click on the label takes the focus too, but only one in the box opens the menu.
  MakeFocus(true);
  if (MenuFrame().Contains(where)) OpenMenu();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes) {
  if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW)) {
    if (fEnabled && fMenu != nullptr && fMenu->IsEnabled()) OpenMenu();
    // The opening keys are used up even when the field is disabled.
    return;
  }
  BView::KeyDown(bytes, numBytes);
}
