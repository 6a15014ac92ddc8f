/*
 * Sets a BMenu's radio mode and whether its label follows the mark.
 */
#include <PopUpMenu.h>

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
                       menu_layout layout)
    : BMenu(name, layout) {
  SetRadioMode(radioMode);
  SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu() = default;
