// The picture of a conversion: an off-screen bitmap the size of the device's page, and the
// view the device is drawn into. The bitmap stays locked from its creation to its deletion.
#ifndef ORVENT_RENDER_CANVAS_H
#define ORVENT_RENDER_CANVAS_H

#include <Bitmap.h>

#include "render/ps_view.h"

class Canvas {
 public:
  Canvas() = default;
  ~Canvas() { Release(); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // A bitmap on `frame` with the view attached; B_NO_MEMORY or the bitmap's status when it
  // cannot be had, and then nothing is left.
  status_t Create(BRect frame);
  // The same, kept if the canvas is on `frame` already with its view, and with its memory
  // in place: made while the interpreter still draws, the page's copy then costs no faults.
  status_t Prepare(BRect frame);
  PSView* View() const { return fView; }
  // Detaches and deletes the view; the bitmap stays.
  void DropView();
  void Release();
  BBitmap* Bitmap() const { return fBitmap; }

 private:
  BBitmap* fBitmap = nullptr;
  PSView* fView = nullptr;
};

#endif
