// A list of items shown in a column; it draws itself as a view when it is open.
#ifndef KIT_MENU_H
#define KIT_MENU_H

#include <vector>

#include <View.h>

class BMenuItem;
class MenuWindow;

enum menu_layout {
  B_ITEMS_IN_ROW = 0,
  B_ITEMS_IN_COLUMN,
  B_ITEMS_IN_MATRIX,
};

class BMenu : public BView {
 public:
  // Only the column layout is drawn; the others are taken as a column.
  explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
  ~BMenu() override;  // deletes its items

  // The menu takes ownership of the item.
  bool AddItem(BMenuItem* item);
  bool AddItem(BMenuItem* item, int32 index);
  // Gives the item back to the caller.
  BMenuItem* RemoveItem(int32 index);
  bool RemoveItem(BMenuItem* item);
  BMenuItem* ItemAt(int32 index) const;
  int32 CountItems() const { return (int32)fItems.size(); }
  int32 IndexOf(const BMenuItem* item) const;
  BMenuItem* FindMarked() const;
  int32 FindMarkedIndex() const;

  void SetRadioMode(bool on);
  bool IsRadioMode() const { return fRadioMode; }
  // The menu field above shows the marked item's label.
  void SetLabelFromMarked(bool on) { fLabelFromMarked = on; }
  bool IsLabelFromMarked() const { return fLabelFromMarked; }
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return fEnabled; }
  menu_layout Layout() const { return fLayout; }

  // The size the items need, at least `minimumWidth` wide.
  void ResizeToPreferred(float minimumWidth = 0);
  // Where the item's row is, in the menu's coordinates.
  BRect ItemFrame(int32 index) const;
  int32 ItemIndexAt(BPoint where) const;
  // The menu chooses an item: marks it in radio mode, closes, and sends the item's message.
  void ChooseItem(int32 index);
  // Closes without a choice.
  void CloseMenu();

  void Draw(BRect updateRect) override;
  void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
  void MouseUp(BPoint where) override;
  void KeyDown(const char* bytes, int32 numBytes) override;

 protected:
  friend class BMenuItem;
  friend class BMenuField;
  friend class MenuWindow;
  // An item's mark changed; the view that shows the marked label is redrawn.
  void ItemMarked(BMenuItem* item);
  void SetShownIn(MenuWindow* window) { fShownIn = window; }
  void SetOwner(BView* owner) { fOwner = owner; }
  BView* Owner() const { return fOwner; }

 private:
  void Highlight(int32 index);

  std::vector<BMenuItem*> fItems;
  menu_layout fLayout;
  bool fRadioMode = false;
  bool fLabelFromMarked = false;
  bool fEnabled = true;
  int32 fHighlighted = -1;
  MenuWindow* fShownIn = nullptr;  // while open
  BView* fOwner = nullptr;          // the field that shows it
};

#endif
