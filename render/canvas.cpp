#include "render/canvas.h"

#include <unistd.h>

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

status_t Canvas::Prepare(BRect frame) {
  if (fBitmap != nullptr && fView != nullptr && fBitmap->Bounds() == frame) return B_OK;
  if (status_t status = Create(frame); status != B_OK) return status;
  // A write to each page of the zeroed memory, which keeps it zero.
  volatile uint8* bits = static_cast<uint8*>(fBitmap->Bits());
  size_t length = (size_t)fBitmap->BitsLength();
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  for (size_t offset = 0; offset < length; offset += page) bits[offset] = 0;
  return B_OK;
}

void Canvas::DropView() {
  if (fView == nullptr) return;
  if (fBitmap != nullptr) fBitmap->RemoveChild(fView);
  delete fView;
  fView = nullptr;
}

void Canvas::Release() {
  DropView();
  if (fBitmap == nullptr) return;
  if (fBitmap->IsLocked()) fBitmap->Unlock();
  delete fBitmap;
  fBitmap = nullptr;
}
