// A menu shown over a window: a pop-up X window on the owning window's connection, served by
// the owning window's thread. It takes the pointer and the keyboard while it is open, so a
// click outside it or Escape closes it.
#ifndef KIT_INTERFACE_MENU_WINDOW_H
#define KIT_INTERFACE_MENU_WINDOW_H

#include <Point.h>

#include "view_input.h"
#include "x_surface.h"

class BBitmap;
class BMenu;

class MenuWindow {
 public:
  // The menu's top-left corner goes to `where` (screen), moved in to stay on the screen.
  MenuWindow(Display* display, const XAtoms& atoms, BMenu* menu, BPoint where,
             ::Window transientFor);
  ~MenuWindow();  // gives the menu back, detached
  MenuWindow(const MenuWindow&) = delete;
  MenuWindow& operator=(const MenuWindow&) = delete;

  status_t InitCheck() const;
  bool Owns(::Window id) const { return fSurface != nullptr && fSurface->Id() == id; }
  void Open();
  // Hides the menu and lets go of the pointer and keyboard; the owner deletes it afterwards.
  void Close();
  bool IsClosed() const { return fClosed; }
  void Handle(XEvent* event);
  void HandleKey(const char* bytes, int32 length);
  void Refresh();

 private:
  bool Inside(int x, int y) const;

  Display* fDisplay;
  BMenu* fMenu;
  BBitmap* fBitmap = nullptr;
  ViewInput* fInput = nullptr;
  XSurface* fSurface = nullptr;
  BPoint fOrigin;         // of the pop-up, on screen
  BPoint fPointerAtOpen;  // on screen
  bool fPressSeen = false;
  bool fClosed = false;
};

#endif
