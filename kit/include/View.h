// A rectangle that draws, in a tree of views. Every view draws in software into the
// off-screen bitmap that holds its tree.
#ifndef KIT_VIEW_H
#define KIT_VIEW_H

#include <Font.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BMessage;
class BWindow;

// How the pointer crossed a view's edge, for MouseMoved.
enum {
  B_ENTERED_VIEW = 0,
  B_INSIDE_VIEW,
  B_EXITED_VIEW,
  B_OUTSIDE_VIEW,
};

class BView : public BHandler {
 public:
  BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
  ~BView() override;  // deletes the children

  // Hooks. The attach hooks run when the view joins a window or a bitmap that accepts views:
  // AttachedToWindow for each view from the top down, then AllAttached from the bottom up.
  virtual void Draw(BRect updateRect);
  virtual void AttachedToWindow();
  virtual void AllAttached();
  virtual void DetachedFromWindow();
  virtual void AllDetached();
  void MessageReceived(BMessage* message) override;
  // Input, delivered by the window with the window locked; points are in view coordinates.
  virtual void MouseDown(BPoint where);
  virtual void MouseUp(BPoint where);
  virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
  virtual void KeyDown(const char* bytes, int32 numBytes);
  // Keyboard focus, which only a window keeps; outside one the call does nothing.
  virtual void MakeFocus(bool focused = true);
  bool IsFocus() const;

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
  BPoint ConvertFromBitmap(BPoint point) const;
  BRect ConvertFromBitmap(BRect rect) const;
  // Screen coordinates: those of the window's content area offset by its place on screen;
  // outside a window they are the bitmap's.
  BPoint ConvertToScreen(BPoint point) const;
  BRect ConvertToScreen(BRect rect) const;
  BPoint ConvertFromScreen(BPoint point) const;
  // The pointer's place in view coordinates and the buttons held. Outside a window on a
  // display the place is (0, 0) and no button is held. The queue is not consulted: events
  // are delivered in order, so the pointer's current state is the answer.
  void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
  // The deepest view of this tree whose frame holds the point (this view's coordinates).
  BView* ViewAt(BPoint where);

  // Drawing state. The view colour fills the view before Draw (none for B_TRANSPARENT_COLOR);
  // the high colour draws; the low colour is what B_OP_COPY blends text against.
  void SetViewColor(rgb_color color) { fViewColor = color; }
  void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(rgb_color{r, g, b, a}); }
  rgb_color ViewColor() const { return fViewColor; }
  void SetHighColor(rgb_color color) { fHighColor = color; }
  void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor(rgb_color{r, g, b, a}); }
  rgb_color HighColor() const { return fHighColor; }
  void SetLowColor(rgb_color color) { fLowColor = color; }
  void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor(rgb_color{r, g, b, a}); }
  rgb_color LowColor() const { return fLowColor; }
  void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
  void GetFont(BFont* font) const { *font = fFont; }
  void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
  drawing_mode DrawingMode() const { return fDrawingMode; }
  float StringWidth(const char* text) const { return fFont.StringWidth(text); }
  void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }
  void MovePenTo(BPoint where) { fPen = where; }
  BPoint PenLocation() const { return fPen; }

  // Drawing in the high colour, cut to the view (and, inside Draw, to the update rectangle).
  // Text is anti-aliased; its baseline starts at `where`, and the pen moves to its end.
  void DrawString(const char* text, BPoint where);
  void DrawString(const char* text) { DrawString(text, fPen); }
  void FillRect(BRect rect);
  void StrokeRect(BRect rect);
  void StrokeLine(BPoint start, BPoint end);
  void StrokeLine(BPoint end) { StrokeLine(fPen, end); }

  // Renders the view and its descendants into the bitmap for the rectangle (view
  // coordinates): each view is filled with its view colour, then drawn, then its children.
  void DrawTree(BRect updateRect);
  // The union, in bitmap coordinates, of what this view and its descendants asked to have
  // drawn; invalid when nothing. Clearing forgets it for the whole tree.
  BRect InvalidInTree() const;
  void ClearInvalidInTree();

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
  friend class BWindow;
  // Joins or leaves a bitmap's tree, with every descendant.
  void AttachTo(BBitmap* bitmap);
  void DetachFromBitmap();

 private:
  BRect VisibleInBitmap() const;
  // Where drawing may reach now, in bitmap coordinates.
  BRect DrawableInBitmap() const;
  void CallAttachedHooks();
  void CallDetachedHooks();
  void PaintPixel(int32 x, int32 y, rgb_color color, uint8 coverage, BRect drawable);

  BRect fFrame;
  uint32 fResizingMode;
  uint32 fFlags;
  BView* fParent = nullptr;
  BView* fFirstChild = nullptr;
  BView* fNextSibling = nullptr;
  int32 fChildCount = 0;
  BBitmap* fBitmap = nullptr;
  BRect fInvalid;
  rgb_color fViewColor = {255, 255, 255, 255};
  rgb_color fHighColor = {0, 0, 0, 255};
  rgb_color fLowColor = {255, 255, 255, 255};
  BFont fFont;
  drawing_mode fDrawingMode = B_OP_COPY;
  BPoint fPen;
  BRect fUpdateClip;  // in bitmap coordinates, while DrawTree draws this view
};

#endif
