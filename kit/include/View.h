// A rectangle that draws, in a tree of views. Every view draws in software into the
// off-screen bitmap that holds its tree.
#ifndef KIT_VIEW_H
#define KIT_VIEW_H

#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BWindow;

class BView : public BHandler {
 public:
  BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
  ~BView() override;  // deletes the children

  // Hooks.
  virtual void Draw(BRect updateRect);
  virtual void AttachedToWindow();
  virtual void AllAttached();
  virtual void DetachedFromWindow();
  virtual void AllDetached();

  // The tree. A child belongs to its parent until it is removed.
  void AddChild(BView* child, BView* before = nullptr);
  bool RemoveChild(BView* child);
  bool RemoveSelf();
  BView* Parent() const { return fParent; }
  int32 CountChildren() const { return fChildCount; }
  BView* ChildAt(int32 index) const;
  BView* FindView(const char* name) const;
  // The bitmap the tree draws into, null while the view is not attached to one.
  BBitmap* Bitmap() const { return fBitmap; }
  BWindow* Window() const;

  // Geometry. The frame is in the parent's coordinates; the bounds start at (0, 0).
  BRect Frame() const { return fFrame; }
  BRect Bounds() const { return BRect(0, 0, fFrame.Width(), fFrame.Height()); }
  uint32 ResizingMode() const { return fResizingMode; }
  uint32 Flags() const { return fFlags; }
  void MoveTo(BPoint where);
  void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
  void ResizeTo(float width, float height);
  void ResizeBy(float dx, float dy) { ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy); }
  BPoint ConvertToParent(BPoint point) const { return point + fFrame.LeftTop(); }
  BRect ConvertToParent(BRect rect) const { return rect.OffsetByCopy(fFrame.left, fFrame.top); }
  // In the coordinates of the bitmap that holds the tree.
  BPoint ConvertToBitmap(BPoint point) const;
  BRect ConvertToBitmap(BRect rect) const;

  // Asks for Draw to be called for the rectangle; outside a window nothing calls it until the
  // owner draws the tree.
  void Invalidate();
  void Invalidate(BRect rect);
  bool IsInvalid() const { return fInvalid.IsValid(); }
  BRect InvalidRect() const { return fInvalid; }
  void ClearInvalid() { fInvalid = BRect(); }
  // Drawing reaches the bitmap as it is made, so there is nothing to wait for.
  void Sync() const;
  void Flush() const;

  // Copies a block of B_RGB32 pixels into the bitmap with its top-left pixel at `where` (view
  // coordinates). Whatever falls outside the view or the bitmap is left out.
  void DrawPixels(const void* pixels, int32 width, int32 height, int32 bytesPerRow, BPoint where);

 protected:
  friend class BBitmap;
  // Joins or leaves a bitmap's tree, with every descendant.
  void AttachTo(BBitmap* bitmap);
  void DetachFromBitmap();

 private:
  BRect VisibleInBitmap() const;

  BRect fFrame;
  uint32 fResizingMode;
  uint32 fFlags;
  BView* fParent = nullptr;
  BView* fFirstChild = nullptr;
  BView* fNextSibling = nullptr;
  int32 fChildCount = 0;
  BBitmap* fBitmap = nullptr;
  BRect fInvalid;
};

#endif
