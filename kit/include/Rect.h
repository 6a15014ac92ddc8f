// A rectangle of four floats whose right and bottom edges belong to it.
#ifndef KIT_RECT_H
#define KIT_RECT_H

#include <Point.h>

class BRect {
 public:
  float left;
  float top;
  float right;
  float bottom;

  // The empty rectangle (0, 0, -1, -1).
  constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
  constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  constexpr BRect(BPoint leftTop, BPoint rightBottom)
      : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

  void Set(float l, float t, float r, float b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }

  // The distance between the edges, one less than the pixels covered: (0, 0, 9, 9) has width 9 but
  // spans ten columns.
  constexpr float Width() const { return right - left; }
  constexpr float Height() const { return bottom - top; }
  // Equal edges still count as valid, since a rectangle with left == right covers one column.
  constexpr bool IsValid() const { return left <= right && top <= bottom; }
  constexpr BPoint LeftTop() const { return BPoint(left, top); }
  constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
  constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
  constexpr BPoint RightTop() const { return BPoint(right, top); }

  constexpr bool Contains(BPoint p) const {
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
  }
  // Validity is not checked: the empty rectangle (0, 0, -1, -1) passes as contained in (0, 0, 9,
  // 9).
  constexpr bool Contains(BRect r) const {
    return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
  }
  // Sharing an edge is enough: (0, 0, 9, 9) meets (9, 0, 20, 9). Both validity tests are needed
  // because inverted edges could pass the comparisons.
  constexpr bool Intersects(BRect r) const {
    return IsValid() && r.IsValid() && !(r.left > right || r.right < left || r.top > bottom ||
                                         r.bottom < top);
  }

  // Negative amounts grow the rectangle. Nothing stops the edges from crossing: (0, 0, 3, 3) inset
  // by 2 becomes (2, 2, 1, 1), which is invalid.
  void InsetBy(float dx, float dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
  }
  void OffsetBy(float dx, float dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void OffsetBy(BPoint delta) { OffsetBy(delta.x, delta.y); }
  // Moves by the difference from the present corner, which keeps the size: (5, 5, 14, 9) sent to
  // (0, 0) becomes (0, 0, 9, 4).
  void OffsetTo(float x, float y) { OffsetBy(x - left, y - top); }
  void OffsetTo(BPoint p) { OffsetTo(p.x, p.y); }
  BRect InsetByCopy(float dx, float dy) const {
    BRect r = *this;
    r.InsetBy(dx, dy);
    return r;
  }
  BRect OffsetByCopy(float dx, float dy) const {
    BRect r = *this;
    r.OffsetBy(dx, dy);
    return r;
  }
  BRect OffsetToCopy(float x, float y) const {
    BRect r = *this;
    r.OffsetTo(x, y);
    return r;
  }

  // Intersection and union.
  BRect operator&(BRect r) const;
  BRect operator|(BRect r) const;
  // Compares edges only, so two invalid rectangles with different edges are unequal.
  constexpr bool operator==(const BRect& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  constexpr bool operator!=(const BRect& r) const { return !(*this == r); }
};

#endif
