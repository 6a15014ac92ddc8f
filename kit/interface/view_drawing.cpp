// What a view draws with: text, rectangles and lines, in software, into its bitmap.
#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include <Bitmap.h>
#include <View.h>

#include "font_engine.h"

namespace {

// The greatest reach of a line, across or down in bitmap pixels, that StrokeLine still walks.
constexpr float kLongestLine = 65536;

// Coverage 0 keeps under and 255 gives over; the 127 added before the division rounds to the
// nearest value. With under 200, over 100 and coverage 64 it is (38200 + 6400 + 127) / 255 = 175.
uint8 blend(uint8 under, uint8 over, uint8 coverage) {
  return (uint8)((under * (255 - coverage) + over * coverage + 127) / 255);
}

// Whole pixels of a rectangle: from the first pixel whose left edge lies in it.
struct PixelSpan {
  int32 left, top, right, bottom;
  bool IsEmpty() const { return left > right || top > bottom; }
};

// Rounds inwards: 1.2 to 4.7 gives pixels 2 to 4. A rectangle between two pixel edges, 0.3 to 0.8,
// gives 1 to 0, and an invalid one gives 0 to -1, so a loop over either span does not run.
PixelSpan pixels_of(BRect rect) {
  if (!rect.IsValid()) return {0, 0, -1, -1};
  return {(int32)ceilf(rect.left), (int32)ceilf(rect.top), (int32)floorf(rect.right),
          (int32)floorf(rect.bottom)};
}

}  // namespace

// An invalid fUpdateClip means that no update is being drawn, and then the visible part alone is
// the limit.
BRect BView::DrawableInBitmap() const {
  BRect drawable = VisibleInBitmap();
  if (fUpdateClip.IsValid()) drawable = drawable & fUpdateClip;
  return drawable;
}

void BView::PaintPixel(int32 x, int32 y, rgb_color color, uint8 coverage, BRect drawable) {
  // Has to come before the address is formed: a glyph or a line may reach negative coordinates,
  // which the casts to size_t would turn into huge offsets. The edges of drawable are inclusive.
  if (x < drawable.left || x > drawable.right || y < drawable.top || y > drawable.bottom) return;
  uint8* pixel = static_cast<uint8*>(fBitmap->Bits()) + (size_t)y * fBitmap->BytesPerRow() +
                 (size_t)x * 4;
  if (coverage == 255) {
    pixel[0] = color.blue;
    pixel[1] = color.green;
    pixel[2] = color.red;
  } else {
    // B_OP_COPY paints text over the low colour, B_OP_OVER over what the bitmap holds.
    rgb_color under = fDrawingMode == B_OP_COPY
                          ? fLowColor
                          : rgb_color{pixel[2], pixel[1], pixel[0], 255};
    pixel[0] = blend(under.blue, color.blue, coverage);
    pixel[1] = blend(under.green, color.green, coverage);
    pixel[2] = blend(under.red, color.red, coverage);
  }
  pixel[3] = 255;
}

void BView::DrawString(const char* text, BPoint where) {
  if (text == nullptr) return;
  // The pen moves on even when there is no bitmap or nothing is visible, so it does not depend on
  // what was painted.
  fPen = where + BPoint(StringWidth(text), 0);
  if (fBitmap == nullptr || fBitmap->Bits() == nullptr) return;
  if (fDrawingMode == B_OP_OVER && fHighColor == B_TRANSPARENT_COLOR) return;
  BRect drawable = DrawableInBitmap();
  if (!drawable.IsValid()) return;
  rgb_color color = fHighColor;
  font_render(fFont, text, ConvertToBitmap(where), [&](int32 x, int32 y, uint8 coverage) {
    PaintPixel(x, y, color, coverage, drawable);
  });
}

void BView::FillRect(BRect rect) {
  if (fBitmap == nullptr || fBitmap->Bits() == nullptr) return;
  if (fDrawingMode == B_OP_OVER && fHighColor == B_TRANSPARENT_COLOR) return;
  // Clipped here once, so the loops visit no pixel outside the drawable area, and PaintPixel gets
  // the span itself as its limit.
  PixelSpan span = pixels_of(ConvertToBitmap(rect) & DrawableInBitmap());
  for (int32 y = span.top; y <= span.bottom; y++)
    for (int32 x = span.left; x <= span.right; x++)
      PaintPixel(x, y, fHighColor, 255, BRect(span.left, span.top, span.right, span.bottom));
}

// Each corner ends two lines and is painted twice, which changes nothing at full coverage. The pen
// finishes at the left top.
void BView::StrokeRect(BRect rect) {
  if (!rect.IsValid()) return;
  StrokeLine(rect.LeftTop(), rect.RightTop());
  StrokeLine(rect.RightTop(), rect.RightBottom());
  StrokeLine(rect.RightBottom(), rect.LeftBottom());
  StrokeLine(rect.LeftBottom(), rect.LeftTop());
}

// Bresenham's line between the pixels that hold the two ends, both ends included.
void BView::StrokeLine(BPoint start, BPoint end) {
  fPen = end;
  if (fBitmap == nullptr || fBitmap->Bits() == nullptr) return;
  if (fDrawingMode == B_OP_OVER && fHighColor == B_TRANSPARENT_COLOR) return;
  BRect drawable = DrawableInBitmap();
  if (!drawable.IsValid()) return;
  BPoint from = ConvertToBitmap(start), to = ConvertToBitmap(end);
  // NaN would slip through the comparisons below, and turning it or an infinity into an integer is
  // undefined.
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
      !std::isfinite(to.y))
    return;
  // A line wholly to one side of what may be drawn draws nothing; one longer than any bitmap
  // this kit makes is not walked.
  if ((from.x < drawable.left && to.x < drawable.left) ||
      (from.x > drawable.right && to.x > drawable.right) ||
      (from.y < drawable.top && to.y < drawable.top) ||
      (from.y > drawable.bottom && to.y > drawable.bottom))
    return;
  if (fabsf(to.x - from.x) > kLongestLine || fabsf(to.y - from.y) > kLongestLine) return;
  // After the tests above both ends lie within kLongestLine of the drawable area, so the casts to
  // int32 in the loop keep their values. Rounding down finds the pixel that holds a point: 2.6
  // gives 2 and -0.5 gives -1.
  int64 x0 = (int64)floorf(from.x), y0 = (int64)floorf(from.y);
  int64 x1 = (int64)floorf(to.x), y1 = (int64)floorf(to.y);
  int64 dx = llabs(x1 - x0), dy = -llabs(y1 - y0);
  int64 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // From (0,0) to (3,1), dx is 3, dy is -1 and error starts at 2. The doubled errors 4, 2 and 6
  // step x, then both, then x, which paints (0,0), (1,0), (2,1) and (3,1).
  int64 error = dx + dy;
  for (;;) {
    PaintPixel((int32)x0, (int32)y0, fHighColor, 255, drawable);
    if (x0 == x1 && y0 == y1) break;
    int64 doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x0 += sx;
    }
    if (doubled <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// Takes updateRect in this view's own coordinates and paints background, Draw and children in that
// order, so children land over their parent and later ones over earlier ones. A view that the
// update does not touch returns early, and its children with it.
void BView::DrawTree(BRect updateRect) {
  if (fBitmap == nullptr || fBitmap->Bits() == nullptr) return;
  BRect clip = ConvertToBitmap(updateRect) & VisibleInBitmap();
  if (!clip.IsValid()) return;
  fUpdateClip = clip;
  // FillRect paints with the high colour and the drawing mode, so both are borrowed for the
  // background and put back before Draw runs.
  if (fViewColor != B_TRANSPARENT_COLOR) {
    rgb_color high = fHighColor;
    drawing_mode mode = fDrawingMode;
    fHighColor = fViewColor;
    fDrawingMode = B_OP_COPY;
    FillRect(Bounds());
    fHighColor = high;
    fDrawingMode = mode;
  }
  Draw(ConvertFromBitmap(clip));
  // Invalid again, so that drawing outside an update is not held to this clip.
  fUpdateClip = BRect();
  for (int32 i = 0; i < fChildCount; i++) {
    BView* child = ChildAt(i);
    // Moves the rectangle into the child's coordinates: (10,10) to (50,50) becomes (-10,-20) to
    // (30,20) for a child placed at (20,30).
    child->DrawTree(updateRect.OffsetByCopy(-child->fFrame.left, -child->fFrame.top));
  }
}
