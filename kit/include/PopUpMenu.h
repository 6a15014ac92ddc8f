// A menu that pops up over the field that shows it.
#ifndef KIT_POP_UP_MENU_H
#define KIT_POP_UP_MENU_H

#include <Menu.h>

class BPopUpMenu : public BMenu {
 public:
  BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
             menu_layout layout = B_ITEMS_IN_COLUMN);
  ~BPopUpMenu() override;
};

#endif
