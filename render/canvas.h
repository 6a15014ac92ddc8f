// An off-screen bitmap that a band of the device's page is drawn into, and the view it is
// drawn through. The bitmap stays locked from its creation to its deletion.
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
