// The Xlib functions the kit calls, looked up in libX11 the first time a display is wanted.
// The kit's X sources include this header instead of Xlib's: the names below then stand for
// the looked-up functions. Nothing may call them before x_calls_ready() has answered true.
#ifndef KIT_INTERFACE_X_CALLS_H
#define KIT_INTERFACE_X_CALLS_H

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "library_calls.h"

// The one list of names behind the table: it is expanded once for the members of XCalls and once
// in x_calls.cpp to look each name up. A new function needs an entry here and a macro below;
// without the macro the sources would call Xlib's symbol directly.
#define KIT_X_CALLS(CALL)                                                                       \
  CALL(XAllocSizeHints) CALL(XAllocWMHints) CALL(XChangeProperty) CALL(XCloseDisplay)           \
  CALL(XCreateGC) CALL(XCreateImage) CALL(XCreateWindow) CALL(XDestroyWindow) CALL(XFlush)      \
  CALL(XFree) CALL(XFreeGC) CALL(XGetErrorText) CALL(XGrabKeyboard) CALL(XGrabPointer)          \
  CALL(XInitThreads) CALL(XInternAtom) CALL(XLookupString) CALL(XMapRaised) CALL(XMoveWindow)   \
  CALL(XNextEvent) CALL(XOpenDisplay) CALL(XPending) CALL(XPutImage) CALL(XQueryPointer)        \
  CALL(XSetClassHint) CALL(XSetErrorHandler) CALL(XSetTransientForHint) CALL(XSetWMHints)       \
  CALL(XSetWMNormalHints) CALL(XSetWMProtocols) CALL(XStoreName) CALL(XTranslateCoordinates)    \
  CALL(XUngrabKeyboard) CALL(XUngrabPointer) CALL(XUnmapWindow)

struct XCalls {
  KIT_X_CALLS(KIT_CALL_MEMBER)
};

// Shared by the kit's X sources; hidden visibility keeps it out of the library's exported symbols.
extern XCalls kit_x_calls __attribute__((visibility("hidden")));

// Loads libX11 and its functions, once; false when that cannot be done.
bool x_calls_ready() __attribute__((visibility("hidden")));

#ifndef KIT_X_CALLS_DEFINITION
// These come after the Xlib headers and the struct, whose declarations they would otherwise
// rewrite. A macro is not expanded again inside itself, so the member keeps its plain name. The
// file that fills the table leaves them out, since there &kit_x_calls.XFree would turn into
// &kit_x_calls.kit_x_calls.XFree.
#define XAllocSizeHints kit_x_calls.XAllocSizeHints
#define XAllocWMHints kit_x_calls.XAllocWMHints
#define XChangeProperty kit_x_calls.XChangeProperty
#define XCloseDisplay kit_x_calls.XCloseDisplay
#define XCreateGC kit_x_calls.XCreateGC
// XDestroyImage and XPutPixel need no entry: Xutil.h defines them as macros that call through the
// image itself.
#define XCreateImage kit_x_calls.XCreateImage
#define XCreateWindow kit_x_calls.XCreateWindow
#define XDestroyWindow kit_x_calls.XDestroyWindow
#define XFlush kit_x_calls.XFlush
#define XFree kit_x_calls.XFree
#define XFreeGC kit_x_calls.XFreeGC
#define XGetErrorText kit_x_calls.XGetErrorText
#define XGrabKeyboard kit_x_calls.XGrabKeyboard
#define XGrabPointer kit_x_calls.XGrabPointer
#define XInitThreads kit_x_calls.XInitThreads
#define XInternAtom kit_x_calls.XInternAtom
#define XLookupString kit_x_calls.XLookupString
#define XMapRaised kit_x_calls.XMapRaised
#define XMoveWindow kit_x_calls.XMoveWindow
#define XNextEvent kit_x_calls.XNextEvent
#define XOpenDisplay kit_x_calls.XOpenDisplay
#define XPending kit_x_calls.XPending
#define XPutImage kit_x_calls.XPutImage
#define XQueryPointer kit_x_calls.XQueryPointer
#define XSetClassHint kit_x_calls.XSetClassHint
#define XSetErrorHandler kit_x_calls.XSetErrorHandler
#define XSetTransientForHint kit_x_calls.XSetTransientForHint
#define XSetWMHints kit_x_calls.XSetWMHints
#define XSetWMNormalHints kit_x_calls.XSetWMNormalHints
#define XSetWMProtocols kit_x_calls.XSetWMProtocols
#define XStoreName kit_x_calls.XStoreName
#define XTranslateCoordinates kit_x_calls.XTranslateCoordinates
#define XUngrabKeyboard kit_x_calls.XUngrabKeyboard
#define XUngrabPointer kit_x_calls.XUngrabPointer
#define XUnmapWindow kit_x_calls.XUnmapWindow
#endif

#endif
