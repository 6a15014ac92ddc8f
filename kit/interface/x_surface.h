// One X window that shows a bitmap: a titled top-level window, or a pop-up that no window
// manager decorates. It draws nothing itself; its owner renders views into the bitmap and
// asks it to put the changed part on the screen.
#ifndef KIT_INTERFACE_X_SURFACE_H
#define KIT_INTERFACE_X_SURFACE_H

#include <Rect.h>

#include "x_display.h"

class BBitmap;

enum surface_kind {
  SURFACE_TOP_LEVEL,
  SURFACE_DIALOG,
  SURFACE_POP_UP,
};

struct SurfaceSpec {
  surface_kind kind;
  BRect frame;  // of the content area, on screen
  const char* title;
  bool resizable;
  bool zoomable;
  ::Window transientFor;  // 0 for none
};

class XSurface {
 public:
  XSurface(Display* display, const XAtoms& atoms, const SurfaceSpec& spec);
  ~XSurface();
  XSurface(const XSurface&) = delete;
  XSurface& operator=(const XSurface&) = delete;

  status_t InitCheck() const { return fWindow != 0 ? B_OK : B_ERROR; }
  ::Window Id() const { return fWindow; }
  void Map();
  void Unmap();
  // Places the content area's top-left corner; a window manager keeps it there, since the
  // window asks for static gravity.
  void MoveTo(BPoint where);
  // Where the content area's top-left corner stands on screen now.
  BPoint ScreenOrigin() const;
  // Copies the rectangle (bitmap coordinates) of the bitmap to the window.
  void Put(const BBitmap* bitmap, BRect area);

 private:
  void SetTopLevelProperties(const SurfaceSpec& spec);
  void PutConverted(const BBitmap* bitmap, int x, int y, unsigned width, unsigned height);

  Display* fDisplay;
  const XAtoms& fAtoms;
  ::Window fWindow = 0;
  GC fGC = nullptr;
  Visual* fVisual = nullptr;
  int fDepth = 0;
  bool fDirectPixels = false;  // the visual stores pixels as B_RGB32 does
};

#endif
