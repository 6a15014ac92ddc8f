// BRect and BPoint: inclusive edges, size, containment, intersection and union, constraint.
#include <gtest/gtest.h>

#include <Point.h>
#include <Rect.h>

namespace {

// Checks rectangle and point arithmetic against this one box, 20 wide and 40 high by edge
// differences. Tables list points to contain, rectangles to combine and points to constrain, each
// with its expected result. Edges belong to the rectangle, so one with equal edges is valid, while
// one whose right or bottom lies before its left or top is not.
const BRect kBox(10, 20, 30, 60);

struct ContainsCase {
  BPoint point;
  bool inside;
};

// All four corners are inside. Coordinates are not rounded first: 30.1 is already outside a right
// edge of 30.
const ContainsCase kContainsCases[] = {
    {{10, 20}, true},     {{30, 60}, true},    {{30, 20}, true},     {{10, 60}, true},
    {{20, 40}, true},     {{9.9f, 40}, false}, {{30.1f, 40}, false}, {{20, 19.9f}, false},
    {{20, 60.1f}, false}, {{0, 0}, false},
};

struct CombineCase {
  const char* label;
  BRect other;
  BRect intersection;
  BRect both;  // the union
};

// An intersection takes the larger left and top and the smaller right and bottom. For the row
// "apart" that gives left 40 and right 30, an invalid rectangle that is kept as it comes out.
// Touching at a corner leaves the single point (30, 60), which is valid.
const CombineCase kCombineCases[] = {
    {"overlapping", BRect(20, 0, 50, 30), BRect(20, 20, 30, 30), BRect(10, 0, 50, 60)},
    {"inside", BRect(15, 25, 20, 30), BRect(15, 25, 20, 30), kBox},
    {"sharing an edge", BRect(30, 60, 40, 70), BRect(30, 60, 30, 60), BRect(10, 20, 40, 70)},
    {"apart", BRect(40, 70, 50, 80), BRect(40, 70, 30, 60), BRect(10, 20, 50, 80)},
};

struct ConstrainCase {
  BPoint point;
  BPoint expected;
};

// Each coordinate is limited on its own: (5, 50) becomes (10, 50), with y untouched.
const ConstrainCase kConstrainCases[] = {
    {{20, 40}, {20, 40}}, {{0, 0}, {10, 20}},   {{100, 100}, {30, 60}},
    {{5, 50}, {10, 50}},  {{25, 70}, {25, 60}}, {{30, 60}, {30, 60}},
};

TEST(RectTest, DefaultIsTheEmptyRectangle) {
  BRect empty;
  EXPECT_EQ(empty, BRect(0, 0, -1, -1));
  EXPECT_FALSE(empty.IsValid());
  // Right minus left is -1 - 0, so the empty rectangle has a negative width.
  EXPECT_EQ(empty.Width(), -1);
  EXPECT_EQ(empty.Height(), -1);
  EXPECT_FALSE(empty.Contains(BPoint(0, 0)));
  EXPECT_FALSE(empty.Intersects(kBox));
}

// Width and height are the differences of the edges: a rectangle (0, 0, w, h) covers
// w + 1 by h + 1 pixels.
TEST(RectTest, WidthAndHeightAreEdgeDifferences) {
  EXPECT_EQ(kBox.Width(), 20);
  EXPECT_EQ(kBox.Height(), 40);
  EXPECT_EQ(BRect(0, 0, 0, 0).Width(), 0);
  EXPECT_TRUE(BRect(0, 0, 0, 0).IsValid());
  EXPECT_EQ(BRect(BPoint(1, 2), BPoint(4, 8)), BRect(1, 2, 4, 8));
  EXPECT_EQ(kBox.LeftTop(), BPoint(10, 20));
  EXPECT_EQ(kBox.RightBottom(), BPoint(30, 60));
}

TEST(RectTest, ContainsIncludesTheEdges) {
  for (const ContainsCase& entry : kContainsCases)
    EXPECT_EQ(kBox.Contains(entry.point), entry.inside) << entry.point.x << "," << entry.point.y;
  EXPECT_TRUE(kBox.Contains(kBox));
  EXPECT_TRUE(kBox.Contains(BRect(10, 20, 10, 20)));
  // One unit beyond the right edge is enough to fail, though the other three edges fit.
  EXPECT_FALSE(kBox.Contains(BRect(10, 20, 31, 60)));
}

TEST(RectTest, IntersectionAndUnion) {
  for (const CombineCase& entry : kCombineCases) {
    SCOPED_TRACE(entry.label);
    EXPECT_EQ(kBox & entry.other, entry.intersection);
    // Swapping the operands must not change the result.
    EXPECT_EQ(entry.other & kBox, entry.intersection);
    EXPECT_EQ(kBox | entry.other, entry.both);
    // Ties the two together: rectangles intersect exactly when their intersection is valid.
    EXPECT_EQ(kBox.Intersects(entry.other), (kBox & entry.other).IsValid());
  }
}

TEST(RectTest, MovesAndInsets) {
  EXPECT_EQ(kBox.OffsetByCopy(1, -2), BRect(11, 18, 31, 58));
  // Moves the left top corner to the given point and keeps the size of 20 by 40.
  EXPECT_EQ(kBox.OffsetToCopy(0, 0), BRect(0, 0, 20, 40));
  // Both opposite edges move inwards, so an inset of 2 takes 4 off the width: 12 to 28.
  EXPECT_EQ(kBox.InsetByCopy(2, 5), BRect(12, 25, 28, 55));
}

TEST(PointTest, ConstrainToMovesIntoTheRectangle) {
  for (const ConstrainCase& entry : kConstrainCases) {
    // ConstrainTo changes the point in place, so a copy keeps the table entry for the failure
    // message.
    BPoint point = entry.point;
    point.ConstrainTo(kBox);
    EXPECT_EQ(point, entry.expected) << entry.point.x << "," << entry.point.y;
  }
}

TEST(PointTest, ArithmeticAndOrigin) {
  EXPECT_EQ(B_ORIGIN, BPoint(0, 0));
  EXPECT_EQ(BPoint(1, 2) + BPoint(3, 4), BPoint(4, 6));
  EXPECT_EQ(BPoint(1, 2) - BPoint(3, 4), BPoint(-2, -2));
  BPoint point(5, 5);
  point += BPoint(1, 1);
  EXPECT_EQ(point, BPoint(6, 6));
  EXPECT_NE(point, B_ORIGIN);
}

}  // namespace
