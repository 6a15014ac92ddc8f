// Connections to the X display. Only windows open one, each its own, so nothing touches the
// display while the kit loads or while views draw off screen.
#ifndef KIT_INTERFACE_X_DISPLAY_H
#define KIT_INTERFACE_X_DISPLAY_H

#include "x_calls.h"

// Whether a display can be reached now (one connection opened and closed again).
bool x_display_reachable();
// A new connection to the display that DISPLAY names, or null.
Display* x_open_display();

struct XAtoms {
  Atom wmProtocols;
  Atom wmDeleteWindow;
  Atom netWmName;
  Atom utf8String;
  Atom motifWmHints;
  Atom netWmWindowType;
  Atom netWmWindowTypeNormal;
  Atom netWmWindowTypeDialog;
  Atom netWmWindowTypePopupMenu;
  Atom netWmState;
  Atom netWmStateModal;
  Atom netWmPid;
};

void x_intern_atoms(Display* display, XAtoms* atoms);

#endif
