// An off-screen picture in memory; one that accepts views is what a view tree draws into.
#ifndef KIT_BITMAP_H
#define KIT_BITMAP_H

#include <GraphicsDefs.h>
#include <Locker.h>
#include <Rect.h>

class BView;
class BWindow;

class BBitmap {
 public:
  // Only B_RGB32 and B_RGBA32 are kept. The pixels start zeroed.
  BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
          bool needsContiguous = false);
  virtual ~BBitmap();  // deletes the views still attached
  BBitmap(const BBitmap&) = delete;
  BBitmap& operator=(const BBitmap&) = delete;

  // B_OK, B_BAD_VALUE for bounds that are not a picture at least 1 by 1 or a colour space
  // it does not keep, B_NO_MEMORY when the pixels do not fit.
  status_t InitCheck() const { return fStatus; }
  bool IsValid() const { return fStatus == B_OK; }

  BRect Bounds() const { return fBounds; }
  int32 Width() const { return fWidth; }
  int32 Height() const { return fHeight; }
  void* Bits() const { return fBits; }
  int32 BitsLength() const { return fBitsLength; }
  int32 BytesPerRow() const { return fBytesPerRow; }
  color_space ColorSpace() const { return fColorSpace; }

  // The lock of the view tree; whoever draws into the bitmap holds it.
  bool Lock() { return fLock.Lock(); }
  void Unlock() { fLock.Unlock(); }
  bool IsLocked() const { return fLock.IsLocked(); }

  void AddChild(BView* view);
  bool RemoveChild(BView* view);
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* FindView(const char* name) const;
  // The window whose contents this bitmap holds, null for an off-screen bitmap.
  BWindow* Window() const { return fWindow; }

 private:
  friend class BWindow;
  BRect fBounds;
  color_space fColorSpace;
  bool fAcceptsViews;
  int32 fWidth = 0;
  int32 fHeight = 0;
  int32 fBytesPerRow = 0;
  int32 fBitsLength = 0;
  void* fBits = nullptr;
  status_t fStatus = B_NO_INIT;
  BLocker fLock{"bitmap lock"};
  BView* fRoot = nullptr;  // holds the attached views as its children
  BWindow* fWindow = nullptr;
};

#endif
