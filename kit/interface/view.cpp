/*
 * Keeps views in a tree, each parent linking its children in drawing order, and ties the tree to
 * the bitmap it draws into. Attaching sets the bitmap throughout a subtree before any hook runs,
 * and detaching runs the hooks before clearing it, so hooks can reach the window if there is one.
 * Positions are converted by way of bitmap coordinates, summed up through the parents. Each view
 * gathers one invalid rectangle, which InvalidInTree collects for the whole tree and
 * ClearInvalidInTree resets.
 */
#include <string.h>

#include <algorithm>
#include <cmath>

#include <AppDefs.h>
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags) {}

// A view owns its children. Each is removed before it is deleted, so its own destructor finds no
// parent to leave.
BView::~BView() {
  while (fFirstChild != nullptr) {
    BView* child = fFirstChild;
    RemoveChild(child);
    delete child;
  }
  // By now the subclass part is gone, so the detach hooks that run for this view are BView's empty
  // ones. A subclass that relies on its own must be removed before it is deleted.
  if (fParent != nullptr) fParent->RemoveChild(this);
}

void BView::Draw(BRect) {}
void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::MessageReceived(BMessage* message) { BHandler::MessageReceived(message); }
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}

// Giving up the focus works only for the view that holds it, so one view cannot clear another's.
// Without a window the call does nothing.
void BView::MakeFocus(bool focused) {
  BWindow* window = Window();
  if (window == nullptr) return;
  if (focused)
    window->SetFocusView(this);
  else if (window->CurrentFocus() == this)
    window->SetFocusView(nullptr);
}

bool BView::IsFocus() const { return Window() != nullptr && Window()->CurrentFocus() == this; }

// Top down, then bottom up, as the hooks promise.
void BView::CallAttachedHooks() {
  AttachedToWindow();
  for (BView* child = fFirstChild; child != nullptr; child = child->fNextSibling)
    child->CallAttachedHooks();
  AllAttached();
}

// Same order as on attaching. The loop reads the next sibling after the child's hooks have run, so
// a hook must not remove its view: RemoveChild clears that link and the remaining siblings would
// be skipped.
void BView::CallDetachedHooks() {
  DetachedFromWindow();
  for (BView* child = fFirstChild; child != nullptr; child = child->fNextSibling)
    child->CallDetachedHooks();
  AllDetached();
}

// Inserts in front of `before`, or at the end when that is null or not a child here. A child that
// already has a parent is refused without a report. Walking the links rather than the views lets
// the head of the list need no special case.
void BView::AddChild(BView* child, BView* before) {
  if (child == nullptr || child->fParent != nullptr || child == this) return;
  BView** link = &fFirstChild;
  while (*link != nullptr && *link != before) link = &(*link)->fNextSibling;
  child->fNextSibling = *link;
  *link = child;
  child->fParent = this;
  fChildCount++;
  if (fBitmap != nullptr) {
    child->AttachTo(fBitmap);
    child->CallAttachedHooks();
  }
}

// On true the child belongs to the caller, with its own subtree intact. False means it was not a
// direct child of this view.
bool BView::RemoveChild(BView* child) {
  if (child == nullptr || child->fParent != this) return false;
  if (child->fBitmap != nullptr) {
    child->CallDetachedHooks();
    child->DetachFromBitmap();
  }
  // Needs no test for the end of the list, because fParent has already shown that the child is in
  // it.
  BView** link = &fFirstChild;
  while (*link != child) link = &(*link)->fNextSibling;
  *link = child->fNextSibling;
  child->fNextSibling = nullptr;
  child->fParent = nullptr;
  fChildCount--;
  return true;
}

bool BView::RemoveSelf() { return fParent != nullptr && fParent->RemoveChild(this); }

BView* BView::ChildAt(int32 index) const {
  BView* child = fFirstChild;
  for (int32 i = 0; child != nullptr && i < index; i++) child = child->fNextSibling;
  // A negative index skips the loop and would otherwise give the first child; one past the end has
  // already walked to null.
  return index >= 0 ? child : nullptr;
}

// Searches below this view, not the view itself. A child's whole subtree is searched before its
// next sibling, so among equal names the first in that order wins.
BView* BView::FindView(const char* name) const {
  for (BView* child = fFirstChild; child != nullptr; child = child->fNextSibling) {
    if (name != nullptr && child->Name() != nullptr && strcmp(child->Name(), name) == 0)
      return child;
    if (BView* found = child->FindView(name)) return found;
  }
  return nullptr;
}

BWindow* BView::Window() const { return fBitmap != nullptr ? fBitmap->Window() : nullptr; }

// In a window, every view is one of the window's handlers, so messengers can reach it.
void BView::AttachTo(BBitmap* bitmap) {
  fBitmap = bitmap;
  if (BWindow* window = bitmap->Window()) window->AddHandler(this);
  for (BView* child = fFirstChild; child != nullptr; child = child->fNextSibling)
    child->AttachTo(bitmap);
}

void BView::DetachFromBitmap() {
  for (BView* child = fFirstChild; child != nullptr; child = child->fNextSibling)
    child->DetachFromBitmap();
  // The window must drop its focus, its record of the view and the handler before fBitmap is
  // cleared, since Window() is found through fBitmap.
  if (BWindow* window = Window()) {
    if (window->CurrentFocus() == this) window->SetFocusView(nullptr);
    window->ForgetView(this);
    window->RemoveHandler(this);
  }
  fBitmap = nullptr;
}

void BView::MoveTo(BPoint where) { fFrame.OffsetTo(where); }

// Takes the distance between edges: 9 gives a view 10 pixels wide. Neither this nor MoveTo
// invalidates anything, so the caller asks for the redraw.
void BView::ResizeTo(float width, float height) {
  fFrame.right = fFrame.left + width;
  fFrame.bottom = fFrame.top + height;
}

// Each step moves the point into the parent's coordinates. A view at 10,5 in a parent at 20,30
// turns 1,1 into 11,6 and then 31,36.
BPoint BView::ConvertToBitmap(BPoint point) const {
  for (const BView* view = this; view != nullptr; view = view->fParent)
    point = view->ConvertToParent(point);
  return point;
}

BRect BView::ConvertToBitmap(BRect rect) const {
  BPoint offset = ConvertToBitmap(B_ORIGIN);
  return rect.OffsetByCopy(offset.x, offset.y);
}

BPoint BView::ConvertFromBitmap(BPoint point) const { return point - ConvertToBitmap(B_ORIGIN); }

BRect BView::ConvertFromBitmap(BRect rect) const {
  BPoint offset = ConvertToBitmap(B_ORIGIN);
  return rect.OffsetByCopy(-offset.x, -offset.y);
}

BPoint BView::ConvertToScreen(BPoint point) const {
  BPoint inBitmap = ConvertToBitmap(point);
  // Without a window, bitmap coordinates stand in for screen ones; ConvertFromScreen does the same
  // in reverse.
  return Window() != nullptr ? Window()->ConvertToScreen(inBitmap) : inBitmap;
}

BRect BView::ConvertToScreen(BRect rect) const {
  BPoint offset = ConvertToScreen(B_ORIGIN);
  return rect.OffsetByCopy(offset.x, offset.y);
}

BPoint BView::ConvertFromScreen(BPoint point) const {
  BPoint inBitmap = Window() != nullptr ? Window()->ConvertFromScreen(point) : point;
  return ConvertFromBitmap(inBitmap);
}

// Either pointer may be null. When the window cannot tell where the pointer is, the answer is the
// origin with no buttons held.
void BView::GetMouse(BPoint* location, uint32* buttons, bool) {
  BPoint screen;
  uint32 held = 0;
  bool known = Window() != nullptr && Window()->GetPointer(&screen, &held);
  if (location != nullptr) *location = known ? ConvertFromScreen(screen) : B_ORIGIN;
  if (buttons != nullptr) *buttons = known ? held : 0;
}

BView* BView::ViewAt(BPoint where) {
  // A child that sticks out of its parent gets no hits there, which matches the clipping in
  // VisibleInBitmap.
  if (!Bounds().Contains(where)) return nullptr;
  // The last child draws on top, so it is asked first.
  for (int32 i = fChildCount - 1; i >= 0; i--) {
    BView* child = ChildAt(i);
    BPoint inChild = where - child->fFrame.LeftTop();
    if (BView* found = child->ViewAt(inChild)) return found;
  }
  return this;
}

void BView::SetFont(const BFont* font, uint32 mask) {
  if (font != nullptr) fFont.CopyFrom(*font, mask);
}

void BView::Invalidate() { Invalidate(Bounds()); }

// One rectangle covers all changes: 0,0 to 9,9 and 90,90 to 99,99 grow to 0,0 to 99,99, so the
// area between is redrawn too.
void BView::Invalidate(BRect rect) { fInvalid = fInvalid.IsValid() ? (fInvalid | rect) : rect; }

BRect BView::InvalidInTree() const {
  BRect invalid = fInvalid.IsValid() ? ConvertToBitmap(fInvalid) : BRect();
  for (BView* child = fFirstChild; child != nullptr; child = child->fNextSibling) {
    BRect inChild = child->InvalidInTree();
    // Invalid rectangles stay out of the union, which would otherwise stretch to their edges.
    if (inChild.IsValid()) invalid = invalid.IsValid() ? (invalid | inChild) : inChild;
  }
  return invalid;
}

void BView::ClearInvalidInTree() {
  fInvalid = BRect();
  for (BView* child = fFirstChild; child != nullptr; child = child->fNextSibling)
    child->ClearInvalidInTree();
}

void BView::Sync() const {}

void BView::Flush() const {}

// The part of the bitmap this view may draw on: its frame, cut by every ancestor's.
BRect BView::VisibleInBitmap() const {
  BRect visible = ConvertToBitmap(Bounds());
  for (const BView* view = fParent; view != nullptr; view = view->fParent)
    visible = visible & view->ConvertToBitmap(view->Bounds());
  if (fBitmap != nullptr) visible = visible & BRect(0, 0, fBitmap->Width() - 1, fBitmap->Height() - 1);
  return visible;
}

// Copies a block of four-byte pixels without blending or regard to the drawing mode, so the source
// must already be in the bitmap's format. Rows start bytesPerRow apart.
void BView::DrawPixels(const void* pixels, int32 width, int32 height, int32 bytesPerRow,
                       BPoint where) {
  if (fBitmap == nullptr || fBitmap->Bits() == nullptr || pixels == nullptr || width <= 0 ||
      height <= 0)
    return;
  BRect visible = VisibleInBitmap();
  if (!visible.IsValid()) return;
  BPoint origin = ConvertToBitmap(where);
  // Converting an infinity or a NaN to an integer is undefined, so both end here.
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) return;
  // Whole pixels: the block's top-left lands on the pixel that holds `where`.
  int64 x0 = (int64)std::floor(origin.x);
  int64 y0 = (int64)std::floor(origin.y);
  // Rounding inwards keeps to whole visible pixels: a visible edge at 10.5 starts the copy at 11.
  // A block 10 wide placed at -3 in a view visible from 0 is copied from 0 to 6, starting 12 bytes
  // into each source row.
  int64 left = std::max<int64>(x0, (int64)std::ceil(visible.left));
  int64 top = std::max<int64>(y0, (int64)std::ceil(visible.top));
  int64 right = std::min<int64>(x0 + width - 1, (int64)std::floor(visible.right));
  int64 bottom = std::min<int64>(y0 + height - 1, (int64)std::floor(visible.bottom));
  // Also keeps the unsigned row length below from wrapping round when nothing overlaps.
  if (left > right || top > bottom) return;
  const uint8* source = static_cast<const uint8*>(pixels);
  uint8* target = static_cast<uint8*>(fBitmap->Bits());
  size_t rowLength = (size_t)(right - left + 1) * 4;
  for (int64 y = top; y <= bottom; y++)
    memcpy(target + y * fBitmap->BytesPerRow() + left * 4,
           source + (y - y0) * bytesPerRow + (left - x0) * 4, rowLength);
}
