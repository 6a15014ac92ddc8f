/*
 * Opens connections to the X display and interns the atoms that windows need. x_open_display first
 * makes sure the Xlib functions are loaded, then prepares Xlib once, then connects; that order
 * matters because even the preparation calls through the loaded table.
 */
#include "x_display.h"

#include <stdio.h>

#include <mutex>

namespace {

// A request that fails (a window already gone, a grab refused) is no reason to end the
// process, which is what Xlib's own handler does.
int report_x_error(Display* display, XErrorEvent* error) {
  char text[128];
  // Asks for text only; an error handler must not send requests to the display.
  XGetErrorText(display, error->error_code, text, sizeof(text));
  fprintf(stderr, "X error: %s (request %d)\n", text, (int)error->request_code);
  return 0;
}

// XInitThreads has to precede other Xlib calls, and the error handler holds for the whole process,
// so both are done once, before the first connection.
void prepare_xlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetErrorHandler(report_x_error);
  });
}

// Pairs a member of XAtoms with its name, so one loop can fill the struct.
struct AtomName {
  Atom XAtoms::*field;
  const char* name;
};

constexpr AtomName kAtomNames[] = {
    {&XAtoms::wmProtocols, "WM_PROTOCOLS"},
    {&XAtoms::wmDeleteWindow, "WM_DELETE_WINDOW"},
    {&XAtoms::netWmName, "_NET_WM_NAME"},
    {&XAtoms::utf8String, "UTF8_STRING"},
    {&XAtoms::motifWmHints, "_MOTIF_WM_HINTS"},
    {&XAtoms::netWmWindowType, "_NET_WM_WINDOW_TYPE"},
    {&XAtoms::netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
    {&XAtoms::netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
    {&XAtoms::netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
    {&XAtoms::netWmState, "_NET_WM_STATE"},
    {&XAtoms::netWmStateModal, "_NET_WM_STATE_MODAL"},
    {&XAtoms::netWmPid, "_NET_WM_PID"},
};

}  // namespace

Display* x_open_display() {
  if (!x_calls_ready()) return nullptr;
  prepare_xlib();
  return XOpenDisplay(nullptr);
}

bool x_display_reachable() {
  Display* display = x_open_display();
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

void x_intern_atoms(Display* display, XAtoms* atoms) {
  // False asks the server to create an atom that does not exist yet.
  for (const AtomName& entry : kAtomNames)
    atoms->*entry.field = XInternAtom(display, entry.name, False);
}
