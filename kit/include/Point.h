/*
 * Gives two float coordinates arithmetic that works on each axis separately and either returns a
 * new point or changes this one in place. Equality is exact, with no tolerance, so points reached
 * through different roundings can differ.
 */
#ifndef KIT_POINT_H
#define KIT_POINT_H

#include <SupportDefs.h>

// Only declared, because Rect.h includes this header; calling ConstrainTo needs the full type.
class BRect;

class BPoint {
 public:
  float x;
  float y;

  constexpr BPoint() : x(0), y(0) {}
  constexpr BPoint(float x, float y) : x(x), y(y) {}

  void Set(float newX, float newY) {
    x = newX;
    y = newY;
  }
  // Moves the point to the nearest place inside the rectangle.
  void ConstrainTo(BRect rect);

  constexpr BPoint operator+(const BPoint& other) const { return BPoint(x + other.x, y + other.y); }
  constexpr BPoint operator-(const BPoint& other) const { return BPoint(x - other.x, y - other.y); }
  BPoint& operator+=(const BPoint& other) {
    x += other.x;
    y += other.y;
    return *this;
  }
  BPoint& operator-=(const BPoint& other) {
    x -= other.x;
    y -= other.y;
    return *this;
  }
  constexpr bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
  constexpr bool operator!=(const BPoint& other) const { return !(*this == other); }
};

inline constexpr BPoint B_ORIGIN(0, 0);

#endif
