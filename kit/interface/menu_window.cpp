/*
 * Shows a menu as a pop-up: the menu becomes a child of a bitmap, is drawn there, and the changed
 * part is copied to an X window. Open takes the pointer and keyboard, Handle turns X events into
 * calls on the menu, and Refresh draws what those calls invalidated. Close only hides the window,
 * so it may run in the middle of an event; the destructor does the freeing. InitCheck must succeed
 * before Open, which uses the surface untested.
 */
#include "menu_window.h"

#include <math.h>
#include <stdlib.h>

#include <new>

#include <Bitmap.h>
#include <Menu.h>

#include "x_input.h"

namespace {

// A pointer that travels this far from where the menu opened is dragging: letting the button
// go then chooses, where a plain click that opened the menu leaves it open.
constexpr float kDragDistance = 4;

constexpr long kGrabEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// A menu 100 pixels wide asked for at 1900 on a 1920 screen moves to 1820. The limit to 0 comes
// last, so a menu larger than the screen keeps its top-left corner visible.
BPoint keep_on_screen(Display* display, BPoint where, BRect bounds) {
  float screenWidth = (float)DisplayWidth(display, DefaultScreen(display));
  float screenHeight = (float)DisplayHeight(display, DefaultScreen(display));
  where.x = fminf(where.x, screenWidth - (bounds.Width() + 1));
  where.y = fminf(where.y, screenHeight - (bounds.Height() + 1));
  where.x = fmaxf(where.x, 0);
  where.y = fmaxf(where.y, 0);
  return where;
}

BPoint pointer_on_screen(Display* display) {
  ::Window root, child;
  int rootX = 0, rootY = 0, x, y;
  unsigned int mask;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                &mask);
  return BPoint((float)rootX, (float)rootY);
}

}  // namespace

MenuWindow::MenuWindow(Display* display, const XAtoms& atoms, BMenu* menu, BPoint where,
                       ::Window transientFor)
    : fDisplay(display), fMenu(menu) {
  BRect bounds = menu->Bounds();
  fOrigin = keep_on_screen(display, where, bounds);
  fBitmap = new (std::nothrow) BBitmap(bounds, B_RGB32, true);
  fInput = new (std::nothrow) ViewInput(menu);
  // Leaving early keeps fSurface null and the menu untouched; InitCheck then reports B_NO_MEMORY.
  if (fBitmap == nullptr || fBitmap->InitCheck() != B_OK || fInput == nullptr) return;
  // The menu fills its bitmap from the corner; its place on screen goes to the surface instead.
  menu->MoveTo(0, 0);
  fBitmap->AddChild(menu);
  menu->SetShownIn(this);
  menu->Invalidate();
  SurfaceSpec spec{SURFACE_POP_UP, bounds.OffsetToCopy(fOrigin.x, fOrigin.y), menu->Name(), false, false,
                   transientFor};
  fSurface = new (std::nothrow) XSurface(display, atoms, spec);
  fPointerAtOpen = pointer_on_screen(display);
}

// The menu must still be alive here. It leaves the bitmap before the bitmap is deleted, because it
// belongs to someone else and may be shown again.
MenuWindow::~MenuWindow() {
  Close();
  if (fBitmap != nullptr && fMenu->Bitmap() == fBitmap) fBitmap->RemoveChild(fMenu);
  fMenu->SetShownIn(nullptr);
  delete fSurface;
  delete fInput;
  delete fBitmap;
}

status_t MenuWindow::InitCheck() const {
  if (fBitmap == nullptr || fBitmap->InitCheck() != B_OK || fInput == nullptr) return B_NO_MEMORY;
  return fSurface != nullptr ? fSurface->InitCheck() : B_NO_MEMORY;
}

void MenuWindow::Open() {
  // Mapped first, since X refuses a grab on a window that is not viewable.
  fSurface->Map();
  // With owner events off, clicks anywhere on the screen arrive here in this window's coordinates,
  // which is how Handle learns of a click outside.
  XGrabPointer(fDisplay, fSurface->Id(), False, kGrabEvents, GrabModeAsync, GrabModeAsync, None,
               None, CurrentTime);
  XGrabKeyboard(fDisplay, fSurface->Id(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  Refresh();
}

void MenuWindow::Close() {
  // A choice closes the window and the destructor calls this again, so the second call must do
  // nothing.
  if (fClosed || fSurface == nullptr) return;
  fClosed = true;
  XUngrabPointer(fDisplay, CurrentTime);
  XUngrabKeyboard(fDisplay, CurrentTime);
  fSurface->Unmap();
}

bool MenuWindow::Inside(int x, int y) const { return fMenu->Bounds().Contains(BPoint(x, y)); }

void MenuWindow::Handle(XEvent* event) {
  if (fClosed) return;
  switch (event->type) {
    case Expose:
      fMenu->Invalidate();
      break;
    case ButtonPress:
      // X reports wheel turns as buttons; they neither close the menu nor choose.
      if (x_is_wheel(event->xbutton.button)) break;
      if (!Inside(event->xbutton.x, event->xbutton.y)) {
        fMenu->CloseMenu();
        break;
      }
      fPressSeen = true;
      x_deliver_press(fInput, event->xbutton);
      break;
    case ButtonRelease: {
      if (x_is_wheel(event->xbutton.button)) break;
      BPoint onScreen(event->xbutton.x_root, event->xbutton.y_root);
      // Measured on each axis: opened at 100,100, a release at 103,102 is still the opening click,
      // while one at 100,110 is a drag.
      bool dragged = fabsf(onScreen.x - fPointerAtOpen.x) > kDragDistance ||
                     fabsf(onScreen.y - fPointerAtOpen.y) > kDragDistance;
      // The release of the click that opened the menu chooses nothing.
      if (!fPressSeen && !dragged) break;
      if (!Inside(event->xbutton.x, event->xbutton.y)) {
        fMenu->CloseMenu();
        break;
      }
      x_deliver_release(fInput, event->xbutton);
      break;
    }
    case MotionNotify:
      x_deliver_move(fInput, event->xmotion);
      break;
    case KeyPress: {
      char bytes[8];
      int32 length = x_key_bytes(&event->xkey, bytes);
      if (length > 0) HandleKey(bytes, length);
      break;
    }
    default:
      break;
  }
}

void MenuWindow::HandleKey(const char* bytes, int32 length) {
  if (!fClosed) fMenu->KeyDown(bytes, length);
}

void MenuWindow::Refresh() {
  if (fClosed || fSurface == nullptr) return;
  BRect invalid = fMenu->InvalidInTree();
  if (!invalid.IsValid()) return;
  // Cleared before drawing, so anything invalidated while drawing waits for the next refresh
  // instead of being lost.
  fMenu->ClearInvalidInTree();
  // The invalid area is in bitmap coordinates, which Put takes as they are, while DrawTree wants
  // the menu's own.
  fMenu->DrawTree(fMenu->ConvertFromBitmap(invalid));
  fSurface->Put(fBitmap, invalid);
}
