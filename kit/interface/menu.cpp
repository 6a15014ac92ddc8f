/*
 * Keeps an ordered list of items, draws them as rows of equal height and turns pointer and key
 * input into a highlight or a choice. Drawing and hit testing share the row geometry of ItemFrame,
 * so a row reacts exactly where it is painted. A change of mark goes through ItemMarked, which
 * keeps to a single mark in radio mode and repaints both the menu and its owner. A choice closes
 * the menu, then marks the item, then invokes it.
 */
#include <math.h>

#include <algorithm>

#include <Menu.h>
#include <MenuItem.h>

#include "control_look.h"
#include "menu_window.h"

namespace {

constexpr float kItemHeight = 18;
constexpr float kBorder = 1;
constexpr float kMarkColumn = 18;
constexpr float kRightPadding = 12;
constexpr rgb_color kBorderColor = {128, 128, 128, 255};

}  // namespace

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fLayout(layout) {
  SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
  SetLowColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

// The menu owns the items still in its list; those taken out with RemoveItem belong to the caller.
BMenu::~BMenu() {
  for (BMenuItem* item : fItems) {
    item->fMenu = nullptr;
    delete item;
  }
}

bool BMenu::AddItem(BMenuItem* item) { return AddItem(item, CountItems()); }

// An index equal to the count appends. On false the menu has not taken the item, so the caller
// still owns it; an item that sits in a menu must be removed there first.
bool BMenu::AddItem(BMenuItem* item, int32 index) {
  if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
    return false;
  fItems.insert(fItems.begin() + index, item);
  item->fMenu = this;
  // A marked item that joins a radio menu takes the mark from the others, whereas SetRadioMode
  // keeps the first mark it finds.
  if (fRadioMode && item->IsMarked()) ItemMarked(item);
  Invalidate();
  return true;
}

BMenuItem* BMenu::RemoveItem(int32 index) {
  BMenuItem* item = ItemAt(index);
  if (item == nullptr) return nullptr;
  fItems.erase(fItems.begin() + index);
  item->fMenu = nullptr;
  // With three items and the last one highlighted, removing one leaves a count of 2, so index 2 no
  // longer names a row and the highlight is dropped.
  if (fHighlighted >= CountItems()) fHighlighted = -1;
  // Null changes no marks; the call is made for its repaints, as the owner may have been showing
  // the removed item's label.
  ItemMarked(nullptr);
  return item;
}

bool BMenu::RemoveItem(BMenuItem* item) { return RemoveItem(IndexOf(item)) != nullptr; }

BMenuItem* BMenu::ItemAt(int32 index) const {
  return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const {
  for (int32 i = 0; i < CountItems(); i++)
    if (fItems[i] == item) return i;
  return -1;
}

BMenuItem* BMenu::FindMarked() const { return ItemAt(FindMarkedIndex()); }

int32 BMenu::FindMarkedIndex() const {
  for (int32 i = 0; i < CountItems(); i++)
    if (fItems[i]->IsMarked()) return i;
  return -1;
}

void BMenu::SetRadioMode(bool on) {
  fRadioMode = on;
  // Radio mode holds one mark at most: the first one stays.
  if (on) ItemMarked(FindMarked());
}

void BMenu::SetEnabled(bool enabled) {
  fEnabled = enabled;
  if (fOwner != nullptr) fOwner->Invalidate();
}

// Called after an item's mark has changed. The other marks are cleared directly in the field,
// since SetMarked would come back here for each of them.
void BMenu::ItemMarked(BMenuItem* item) {
  if (fRadioMode && item != nullptr && item->IsMarked()) {
    for (BMenuItem* other : fItems)
      if (other != item) other->fMarked = false;
  }
  Invalidate();
  if (fOwner != nullptr) fOwner->Invalidate();
}

// Sizes the menu to its widest label. A label 50.4 wide needs 1 + 18 + 50.4 + 12 + 1 = 82.4,
// rounded up to 83 pixels; three items need 2 + 54 = 56. ResizeTo gets one less of each, because a
// frame includes its right and bottom edges. An empty menu keeps the height of one row.
void BMenu::ResizeToPreferred(float minimumWidth) {
  float widest = 0;
  for (BMenuItem* item : fItems) widest = std::max(widest, StringWidth(item->Label()));
  float width = std::max(ceilf(kBorder + kMarkColumn + widest + kRightPadding + kBorder),
                         minimumWidth);
  float height = kBorder * 2 + kItemHeight * std::max<int32>(CountItems(), 1);
  ResizeTo(width - 1, height - 1);
}

// Row 1 runs from 1 + 18 = 19 to 36, and row 2 starts at 37. The right edge follows the current
// bounds, so the menu must have its size first. An index outside the list gives an invalid
// rectangle.
BRect BMenu::ItemFrame(int32 index) const {
  if (index < 0 || index >= CountItems()) return BRect();
  float top = kBorder + index * kItemHeight;
  return BRect(kBorder, top, Bounds().right - kBorder, top + kItemHeight - 1);
}

int32 BMenu::ItemIndexAt(BPoint where) const {
  for (int32 i = 0; i < CountItems(); i++)
    if (ItemFrame(i).Contains(where)) return i;
  return -1;
}

// A disabled item, or an index of -1, leaves the menu open. Closing comes first so that the
// pointer and keyboard are released before the item's message goes out.
void BMenu::ChooseItem(int32 index) {
  BMenuItem* item = ItemAt(index);
  if (item == nullptr || !item->IsEnabled() || !fEnabled) return;
  CloseMenu();
  if (fRadioMode) item->SetMarked(true);
  item->Invoke();
}

void BMenu::CloseMenu() {
  if (fShownIn != nullptr) fShownIn->Close();
}

void BMenu::Highlight(int32 index) {
  // Pointer motion within one row stops here instead of redrawing the menu each time.
  if (index == fHighlighted) return;
  fHighlighted = index;
  Invalidate();
}

void BMenu::Draw(BRect) {
  SetDrawingMode(B_OP_COPY);
  SetHighColor(kBorderColor);
  StrokeRect(Bounds());
  for (int32 i = 0; i < CountItems(); i++) {
    BMenuItem* item = fItems[i];
    BRect row = ItemFrame(i);
    bool highlighted = i == fHighlighted && item->IsEnabled();
    rgb_color background = highlighted ? ui_color(B_MENU_SELECTED_BACKGROUND_COLOR)
                                       : ui_color(B_MENU_BACKGROUND_COLOR);
    SetHighColor(background);
    FillRect(row);
    // The low colour follows the row behind the text; the menu's own is put back after the loop.
    SetLowColor(background);
    float baseline = centred_baseline(this, row.top, row.bottom);
    SetHighColor(item->IsEnabled() ? ui_color(B_MENU_ITEM_TEXT_COLOR) : kControlTextDisabled);
    if (item->IsMarked()) {
      // A radio mark: a small filled square in the mark column.
      float middle = floorf((row.top + row.bottom) / 2);
      // For the first row, from 1 to 18, the middle is 9, so the mark covers 7 to 11 both ways.
      FillRect(BRect(row.left + 6, middle - 2, row.left + 10, middle + 2));
    }
    DrawString(item->Label(), BPoint(row.left + kMarkColumn, baseline));
  }
  SetLowColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

void BMenu::MouseMoved(BPoint where, uint32, const BMessage*) { Highlight(ItemIndexAt(where)); }

void BMenu::MouseUp(BPoint where) {
  int32 index = ItemIndexAt(where);
  if (index >= 0)
    ChooseItem(index);
  else
    CloseMenu();
}

void BMenu::KeyDown(const char* bytes, int32 numBytes) {
  if (numBytes != 1) return;
  switch (bytes[0]) {
    case B_ESCAPE:
      CloseMenu();
      break;
    case B_UP_ARROW:
      // Stops at the first row instead of wrapping round; with nothing highlighted it also goes
      // there.
      Highlight(fHighlighted > 0 ? fHighlighted - 1 : 0);
      break;
    case B_DOWN_ARROW:
      // From -1 this reaches row 0, and the last row stays put. In an empty menu the result is -1.
      Highlight(std::min(fHighlighted + 1, CountItems() - 1));
      break;
    case B_ENTER:
    case B_SPACE:
      ChooseItem(fHighlighted);
      break;
    default:
      break;
  }
}
