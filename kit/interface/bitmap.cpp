/*
 * Holds a block of 32-bit pixels and, when asked to accept views, a root view that covers it. The
 * constructor sets the status to B_OK only after everything has been made; the child functions
 * pass their work to the root and do nothing or answer empty without one.
 */
#include <stdlib.h>

#include <cmath>
#include <new>

#include <Bitmap.h>
#include <View.h>

namespace {

// Pixels across one side of the bounds, or 0 when the bounds hold no whole pixel.
int64 side_length(float low, float high) {
  if (!std::isfinite(low) || !std::isfinite(high) || high < low) return 0;
  // Both edges count, so 0 to 9 is 10 pixels, and a part of a pixel adds a whole one: 0 to 9.5
  // gives 11.
  double length = std::ceil((double)high - (double)low) + 1;
  return length > (double)INT32_MAX ? 0 : (int64)length;
}

}  // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool)
    : fBounds(bounds), fColorSpace(space), fAcceptsViews(acceptsViews) {
  int64 width = side_length(bounds.left, bounds.right);
  int64 height = side_length(bounds.top, bounds.bottom);
  if (width == 0 || height == 0 || (space != B_RGB32 && space != B_RGBA32)) {
    fStatus = B_BAD_VALUE;
    return;
  }
  // The row is checked first, which keeps the 64-bit product from overflowing. A bitmap of 40000
  // by 20000 needs 3,200,000,000 bytes, more than an int32 length can hold, and is refused.
  if (width * 4 > INT32_MAX || width * 4 * height > INT32_MAX) {
    fStatus = B_NO_MEMORY;
    return;
  }
  // Zeroed, so that no stale heap bytes can reach an output.
  fBits = calloc((size_t)height, (size_t)width * 4);
  if (fBits == nullptr) {
    fStatus = B_NO_MEMORY;
    return;
  }
  fWidth = (int32)width;
  fHeight = (int32)height;
  fBytesPerRow = (int32)(width * 4);
  fBitsLength = (int32)(width * 4 * height);
  if (acceptsViews) {
    // The root starts at 0, 0 wherever the bitmap's own bounds start.
    fRoot = new (std::nothrow) BView(BRect(0, 0, fWidth - 1, fHeight - 1), "bitmap root",
                                     B_FOLLOW_ALL, 0);
    if (fRoot == nullptr) {
      free(fBits);
      fBits = nullptr;
      fStatus = B_NO_MEMORY;
      return;
    }
    fRoot->AttachTo(this);
  }
  fStatus = B_OK;
}

BBitmap::~BBitmap() {
  // The root goes first, while the pixels of the bitmap it is attached to still exist.
  delete fRoot;
  free(fBits);
}

void BBitmap::AddChild(BView* view) {
  if (fRoot != nullptr) fRoot->AddChild(view);
}

bool BBitmap::RemoveChild(BView* view) { return fRoot != nullptr && fRoot->RemoveChild(view); }

int32 BBitmap::CountChildren() const { return fRoot != nullptr ? fRoot->CountChildren() : 0; }

BView* BBitmap::ChildAt(int32 index) const {
  return fRoot != nullptr ? fRoot->ChildAt(index) : nullptr;
}

BView* BBitmap::FindView(const char* name) const {
  return fRoot != nullptr ? fRoot->FindView(name) : nullptr;
}
