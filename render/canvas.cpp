/*
 * Builds and tears down a bitmap with its drawing view, undoing a partial creation through the
 * same Release.
 */
#include "render/canvas.h"

#include <new>

status_t Canvas::Create(BRect frame) {
  Release();
  fView = new (std::nothrow) PSView(frame);
  fBitmap = new (std::nothrow) BBitmap(frame, B_RGB32, true);
  status_t status = fView == nullptr || fBitmap == nullptr ? B_NO_MEMORY : fBitmap->InitCheck();
  if (status != B_OK) {
    Release();
    return status;
  }
  fBitmap->Lock();
  fBitmap->AddChild(fView);
  return B_OK;
}

void Canvas::DropView() {
  if (fView == nullptr) return;
  // Detached before deletion, so that the bitmap keeps no pointer to a deleted child.
  if (fBitmap != nullptr) fBitmap->RemoveChild(fView);
  delete fView;
  fView = nullptr;
}

void Canvas::Release() {
  // The view goes first, while the bitmap is still locked.
  DropView();
  if (fBitmap == nullptr) return;
  if (fBitmap->IsLocked()) fBitmap->Unlock();
  delete fBitmap;
  fBitmap = nullptr;
}
