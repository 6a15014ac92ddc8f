/*
 * Intersects and unites rectangles edge by edge and clamps points. Rectangles that do not overlap
 * intersect to one with crossed edges, which is invalid.
 */
#include <algorithm>

#include <Rect.h>

BRect BRect::operator&(BRect r) const {
  return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
               std::min(bottom, r.bottom));
}

// Invalid operands are not left out, so callers test them first.
BRect BRect::operator|(BRect r) const {
  return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
               std::max(bottom, r.bottom));
}

void BPoint::ConstrainTo(BRect rect) {
  x = std::min(std::max(x, rect.left), rect.right);
  y = std::min(std::max(y, rect.top), rect.bottom);
}
