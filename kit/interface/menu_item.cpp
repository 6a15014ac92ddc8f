/*
 * Holds a row's label, mark and enabled state, and reports changes to the menu that holds it, if
 * any.
 */
#include <stdlib.h>
#include <string.h>

#include <Menu.h>
#include <MenuItem.h>

BMenuItem::BMenuItem(const char* label, BMessage* message, char, uint32)
    : BInvoker(message, nullptr) {
  SetLabel(label);
}

BMenuItem::~BMenuItem() { free(fLabel); }

void BMenuItem::SetLabel(const char* label) {
  free(fLabel);
  fLabel = strdup(label != nullptr ? label : "");
  // Null leaves the marks alone and repaints the menu and its owner, which may show this label.
  if (fMenu != nullptr) fMenu->ItemMarked(nullptr);
}

void BMenuItem::SetMarked(bool marked) {
  if (marked == fMarked) return;
  fMarked = marked;
  if (fMenu != nullptr) fMenu->ItemMarked(this);
}

void BMenuItem::SetEnabled(bool enabled) {
  fEnabled = enabled;
  if (fMenu != nullptr) fMenu->Invalidate();
}
