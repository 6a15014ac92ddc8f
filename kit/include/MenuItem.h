// One choice of a menu: a label, a mark, and the message it sends when chosen.
#ifndef KIT_MENU_ITEM_H
#define KIT_MENU_ITEM_H

#include <Invoker.h>

class BMenu;

class BMenuItem : public BInvoker {
 public:
  // Takes ownership of the message. Shortcuts are not offered; the two arguments are kept
  // for the platform's signature.
  BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
  ~BMenuItem() override;

  const char* Label() const { return fLabel; }
  void SetLabel(const char* label);
  // In a radio-mode menu, marking one item takes the mark from the others.
  void SetMarked(bool marked);
  bool IsMarked() const { return fMarked; }
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return fEnabled; }
  BMenu* Menu() const { return fMenu; }

 private:
  friend class BMenu;
  char* fLabel = nullptr;
  bool fMarked = false;
  bool fEnabled = true;
  BMenu* fMenu = nullptr;
};

#endif
