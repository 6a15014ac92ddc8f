/*
 * Ties a tree of views to a window on the X display. Views draw into the window's bitmap, and
 * Refresh copies the changed or exposed part of it to the surface. PollEvents takes events from
 * the window's own connection, HandleEvent passes them to the open menu or to the view input, and
 * a refresh follows once the queue is empty. Without a display the bitmap and its views still
 * work, but nothing reaches a screen.
 */
#include <stdlib.h>
#include <string.h>

#include <new>

#include <Application.h>
#include <Bitmap.h>
#include <Menu.h>
#include <View.h>
#include <Window.h>

#include "menu_window.h"
#include "view_input.h"
#include "x_display.h"
#include "x_input.h"
#include "x_surface.h"

// The window's own connection and the atoms interned on it. The display stays null when none could
// be opened, which the methods below test for.
struct WindowDisplay {
  Display* display = nullptr;
  XAtoms atoms;
};

namespace {

SurfaceSpec surface_spec(BRect frame, const char* title, window_type type, uint32 flags) {
  SurfaceSpec spec;
  spec.kind = type == B_MODAL_WINDOW ? SURFACE_DIALOG : SURFACE_TOP_LEVEL;
  spec.frame = frame;
  spec.title = title;
  spec.resizable = (flags & B_NOT_RESIZABLE) == 0;
  // A window of fixed size cannot be zoomed either: B_NOT_RESIZABLE alone makes both fields false.
  spec.zoomable = (flags & B_NOT_ZOOMABLE) == 0 && spec.resizable;
  spec.transientFor = 0;
  return spec;
}

}  // namespace

// Failures end up in fStatus, not in an exception, so the object exists either way and later
// methods have to test their pointers. A surface is made only after the bitmap, top view, input
// and connection exist, so a non-null fSurface implies all of them.
BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
    : BLooper(title), fFrame(frame), fTitle(strdup(title != nullptr ? title : "")),
      fType(type), fFlags(flags) {
  fBitmap = new (std::nothrow) BBitmap(Bounds(), B_RGB32, true);
  fTop = new (std::nothrow) BView(Bounds(), "top view", B_FOLLOW_ALL, B_WILL_DRAW);
  fInput = new (std::nothrow) ViewInput(fTop);
  fDisplay = new (std::nothrow) WindowDisplay;
  if (fBitmap == nullptr || fBitmap->InitCheck() != B_OK || fTop == nullptr ||
      fInput == nullptr || fDisplay == nullptr || fTitle == nullptr) {
    fStatus = B_NO_MEMORY;
  } else {
    fBitmap->fWindow = this;
    fTop->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    fBitmap->AddChild(fTop);
    fTop->Invalidate();
    fDisplay->display = x_open_display();
    if (fDisplay->display == nullptr) {
      fStatus = B_NO_DISPLAY;
    } else {
      x_intern_atoms(fDisplay->display, &fDisplay->atoms);
      fSurface = new (std::nothrow)
          XSurface(fDisplay->display, fDisplay->atoms, surface_spec(frame, fTitle, type, flags));
      fStatus = fSurface == nullptr ? B_NO_MEMORY : fSurface->InitCheck();
    }
  }
  if (be_app != nullptr) be_app->AddWindow(this);
}

BWindow::~BWindow() {
  // The menu was built on this window's connection, so it goes while that is still open.
  delete fMenu;
  fMenu = nullptr;
  // The views go with the bitmap; as they leave they still reach the input and the handlers.
  if (fTop != nullptr && fTop->Bitmap() == nullptr) delete fTop;
  delete fBitmap;
  fTop = nullptr;
  delete fInput;
  fInput = nullptr;
  // Destroying the surface sends requests, so it has to come before XCloseDisplay.
  delete fSurface;
  if (fDisplay != nullptr && fDisplay->display != nullptr) XCloseDisplay(fDisplay->display);
  delete fDisplay;
  free(fTitle);
  if (be_app != nullptr) be_app->RemoveWindow(this);
}

void BWindow::Show() {
  Lock();
  if (fSurface != nullptr && fHidden) {
    fSurface->Map();
    // The whole window must be copied again, because Refresh discards fExposed while the window is
    // hidden.
    fExposed = Bounds();
  }
  fHidden = false;
  bool first = !fShownOnce;
  fShownOnce = true;
  Unlock();
  // Starts the message loop at the first Show only, and after Unlock, so the loop does not start
  // under the lock taken here.
  if (first) Run();
}

void BWindow::Hide() {
  Lock();
  if (fSurface != nullptr && !fHidden) fSurface->Unmap();
  fHidden = true;
  Unlock();
}

void BWindow::MoveTo(BPoint where) {
  Lock();
  // Records the wanted place at once; a later ConfigureNotify replaces it with the place the
  // window really got.
  fFrame.OffsetTo(where);
  if (fSurface != nullptr) fSurface->MoveTo(where);
  Unlock();
}

void BWindow::AddChild(BView* child, BView* before) {
  if (fTop == nullptr || child == nullptr) return;
  Lock();
  fTop->AddChild(child, before);
  fTop->Invalidate(child->Frame());
  Unlock();
}

bool BWindow::RemoveChild(BView* child) {
  if (fTop == nullptr || child == nullptr) return false;
  Lock();
  // Read while the child is still in the tree; the area it leaves must be redrawn by what lies
  // beneath.
  BRect frame = child->Frame();
  bool removed = fTop->RemoveChild(child);
  if (removed) fTop->Invalidate(frame);
  Unlock();
  return removed;
}

int32 BWindow::CountChildren() const { return fTop != nullptr ? fTop->CountChildren() : 0; }

BView* BWindow::ChildAt(int32 index) const {
  return fTop != nullptr ? fTop->ChildAt(index) : nullptr;
}

BView* BWindow::FindView(const char* name) const {
  return fTop != nullptr ? fTop->FindView(name) : nullptr;
}

BView* BWindow::CurrentFocus() const { return fInput != nullptr ? fInput->Focus() : nullptr; }

void BWindow::SetFocusView(BView* view) {
  if (fInput == nullptr || fInput->Focus() == view) return;
  // Both the view that loses the focus and the one that gains it are redrawn, since either may
  // show it.
  if (BView* old = fInput->Focus()) old->Invalidate();
  fInput->SetFocus(view);
  if (view != nullptr) view->Invalidate();
}

void BWindow::ForgetView(BView* view) {
  if (fInput != nullptr) fInput->Forget(view);
}

// Gives the position in root window coordinates. On false neither output is written; that happens
// without a display or when the pointer is on another screen.
bool BWindow::GetPointer(BPoint* screen, uint32* buttons) {
  if (fDisplay == nullptr || fDisplay->display == nullptr) return false;
  Lock();
  Display* display = fDisplay->display;
  ::Window root, child;
  int rootX = 0, rootY = 0, x, y;
  unsigned int mask = 0;
  bool known = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY,
                             &x, &y, &mask) == True;
  Unlock();
  if (!known) return false;
  *screen = BPoint((float)rootX, (float)rootY);
  *buttons = x_buttons(mask, 0, false);
  return true;
}

status_t BWindow::OpenMenu(BMenu* menu, BPoint screenWhere) {
  // A surface implies an open connection, so fDisplay needs no test of its own below.
  if (fSurface == nullptr) return B_NO_DISPLAY;
  CloseMenu();
  DropMenuIfClosed();
  fMenu = new (std::nothrow)
      MenuWindow(fDisplay->display, fDisplay->atoms, menu, screenWhere, fSurface->Id());
  if (fMenu == nullptr) return B_NO_MEMORY;
  if (fMenu->InitCheck() != B_OK) {
    // The status is read before the delete, since it comes from the menu itself.
    status_t status = fMenu->InitCheck();
    delete fMenu;
    fMenu = nullptr;
    return status;
  }
  fMenu->Open();
  return B_OK;
}

void BWindow::CloseMenu() {
  if (fMenu != nullptr) fMenu->Close();
}

// Kept apart from CloseMenu because a menu may close inside its own Handle or HandleKey;
// PollEvents deletes it once HandleEvent has returned.
void BWindow::DropMenuIfClosed() {
  if (fMenu != nullptr && fMenu->IsClosed()) {
    delete fMenu;
    fMenu = nullptr;
  }
}

// The connection's socket, for a loop to wait on, or -1 when there is no display.
int BWindow::EventDescriptor() const {
  return fDisplay != nullptr && fDisplay->display != nullptr
             ? ConnectionNumber(fDisplay->display)
             : -1;
}

void BWindow::PollEvents() {
  Display* display = fDisplay != nullptr ? fDisplay->display : nullptr;
  if (display == nullptr) {
    // With no events to take, the views are still drawn into the bitmap.
    Refresh();
    return;
  }
  // Drawing talks to the display, and the connection may read events meanwhile; they wait in
  // its buffer, where the descriptor no longer tells of them, so the loop ends only when the
  // buffer is empty after the drawing.
  do {
    // XNextEvent blocks on an empty queue, so it is called only when XPending has counted an
    // event.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      HandleEvent(&event);
      DropMenuIfClosed();
    }
    Refresh();
  } while (XPending(display) > 0);
}

// The data is an XEvent. The menu's windows are asked first; events for a window that is neither
// the menu's nor this surface are dropped.
void BWindow::HandleEvent(void* data) {
  XEvent* event = static_cast<XEvent*>(data);
  if (fMenu != nullptr && fMenu->Owns(event->xany.window)) {
    fMenu->Handle(event);
    return;
  }
  if (fSurface == nullptr || event->xany.window != fSurface->Id()) return;
  switch (event->type) {
    case Expose: {
      // Rectangle edges are inclusive: x 10 with width 5 covers 10 to 14. Exposures gather into
      // one bounding rectangle until the next Refresh.
      BRect area(event->xexpose.x, event->xexpose.y, event->xexpose.x + event->xexpose.width - 1,
                 event->xexpose.y + event->xexpose.height - 1);
      fExposed = fExposed.IsValid() ? (fExposed | area) : area;
      break;
    }
    case ConfigureNotify:
      // The event's own coordinates may be relative to a window manager's frame, so the origin is
      // asked for in root coordinates.
      fFrame.OffsetTo(fSurface->ScreenOrigin());
      break;
    case ButtonPress:
      // A click beside an open menu only closes it.
      if (fMenu != nullptr) {
        CloseMenu();
        break;
      }
      if (x_is_wheel(event->xbutton.button)) break;
      x_deliver_press(fInput, event->xbutton);
      break;
    case ButtonRelease:
      if (x_is_wheel(event->xbutton.button)) break;
      x_deliver_release(fInput, event->xbutton);
      break;
    case MotionNotify:
      x_deliver_move(fInput, event->xmotion);
      break;
    case KeyPress: {
      char bytes[8];
      int32 length = x_key_bytes(&event->xkey, bytes);
      if (length == 0) break;
      // Keys reach this window even while a menu is open, so they are passed on to it here.
      if (fMenu != nullptr)
        fMenu->HandleKey(bytes, length);
      else
        fInput->Key(bytes, length);
      break;
    }
    case ClientMessage:
      // The window manager's close button only posts a quit request; the window is not destroyed
      // here.
      if (event->xclient.message_type == fDisplay->atoms.wmProtocols &&
          (Atom)event->xclient.data.l[0] == fDisplay->atoms.wmDeleteWindow)
        PostMessage(B_QUIT_REQUESTED);
      break;
    default:
      break;
  }
}

// Draws what the views asked for and copies it, with what the display lost, to the screen.
void BWindow::Refresh() {
  if (fTop == nullptr) return;
  BRect invalid = fTop->InvalidInTree();
  if (invalid.IsValid()) {
    // Cleared before drawing, so that what a view invalidates inside Draw stays marked for the
    // next Refresh.
    fTop->ClearInvalidInTree();
    fTop->DrawTree(fTop->ConvertFromBitmap(invalid));
    // Bitmap and window share their coordinates, so the redrawn area can join the exposed one.
    // Exposed 0 to 9 and redrawn 20 to 29 are copied as 0 to 29.
    fExposed = fExposed.IsValid() ? (fExposed | invalid) : invalid;
  }
  if (fSurface != nullptr && !fHidden && fExposed.IsValid()) fSurface->Put(fBitmap, fExposed);
  // Dropped even when nothing was copied; Show makes up for that.
  fExposed = BRect();
  if (fMenu != nullptr) fMenu->Refresh();
}
