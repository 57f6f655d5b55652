/*
 * Unit tests for Size, Point and Rect: negative extents stored as 0, conversions to and from the
 * platform types, half-open containment, intersection and union with empty operands, insets,
 * centre rounding, fitting into bounds and edges wrapping at 32 bits.
 */
#include "base/gfx/rect.h"

#include <climits>

#include "gtest/gtest.h"

namespace gfx {
namespace {

// Compares all four fields separately, so a failure names the field that differs.
void ExpectRect(int x, int y, int width, int height, const Rect& rect) {
  EXPECT_EQ(x, rect.x());
  EXPECT_EQ(y, rect.y());
  EXPECT_EQ(width, rect.width());
  EXPECT_EQ(height, rect.height());
}

TEST(SizeTest, NegativeValuesAreStoredAsZero) {
  Size size(-5, 10);
  EXPECT_EQ(0, size.width());
  EXPECT_EQ(10, size.height());
  size.set_height(-1);
  EXPECT_EQ(0, size.height());
  EXPECT_TRUE(size.IsEmpty());
  // Both negative extents end up as 0 while the origin stays as given.
  ExpectRect(1, 2, 0, 0, Rect(1, 2, -3, -4));
}

TEST(PointTest, ConvertsAndOffsets) {
  POINT raw = {3, -4};
  Point point = Point::FromPOINT(raw);
  point.Offset(10, 20);
  EXPECT_EQ(Point(13, 16), point);
  EXPECT_EQ(13, point.ToPOINT().x);
  EXPECT_EQ(16, point.ToPOINT().y);
}

TEST(RectTest, RECTConversions) {
  RECT raw = {10, 20, 40, 70};
  ExpectRect(10, 20, 30, 50, Rect::FromRECT(raw));
  // A right edge left of the left edge gives width 0 at x = left.
  RECT inverted = {50, 20, 40, 70};
  // The width 40 - 50 = -10 is stored as 0.
  ExpectRect(50, 20, 0, 50, Rect::FromRECT(inverted));
  Rect rect;
  rect.AssignRECT(raw);
  RECT back = rect.ToRECT();
  EXPECT_EQ(10, back.left);
  EXPECT_EQ(20, back.top);
  EXPECT_EQ(40, back.right);
  EXPECT_EQ(70, back.bottom);
  ExpectRect(0, 0, 5, 6, Rect::FromSize(5, 6));
  ExpectRect(1, 2, 3, 4, Rect::FromOriginAndSize(Point(1, 2), Size(3, 4)));
  EXPECT_TRUE(Rect::FromXYWH(1, 2, 3, 4).Equals(Rect(1, 2, 3, 4)));
  EXPECT_FALSE(Rect(1, 2, 3, 4).Equals(Rect(1, 2, 3, 5)));
}

TEST(RectTest, ContainsIncludesLeftAndTopEdgesOnly) {
  const Rect rect(10, 10, 20, 20);
  struct Case {
    int x, y;
    bool inside;
  };
  // (29, 29) is the last inside point because right and bottom are 30 and exclusive; (30, 15) and
  // (15, 30) lie on those edges.
  const Case kCases[] = {{10, 10, true}, {29, 29, true}, {30, 15, false}, {15, 30, false},
                         {9, 15, false}, {15, 9, false}, {20, 20, true}};
  for (const Case& c : kCases) EXPECT_EQ(c.inside, rect.Contains(c.x, c.y)) << c.x << "," << c.y;
}

TEST(RectTest, IntersectsAndIntersect) {
  struct Case {
    Rect a, b;
    bool intersects;
    Rect intersection;
  };
  // For the empty (5, 2, 0, 3) case, Intersects sees 5 < 10 and 5 > 0 on x, so it is true, while
  // Intersect has left 5 equal to right_edge 5 and returns Rect(). At (0, 2, 0, 3) its right edge
  // 0 is not above x 0, so Intersects is false.
  const Case kCases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), true, Rect(5, 5, 5, 5)},
      {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), false, Rect()},  // touching edge
      {Rect(0, 0, 10, 10), Rect(0, 10, 10, 10), false, Rect()},
      {Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), false, Rect()},
      {Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), true, Rect(2, 2, 3, 3)},
      // An empty rectangle strictly inside the other's span intersects it.
      {Rect(0, 0, 10, 10), Rect(5, 2, 0, 3), true, Rect()},
      {Rect(0, 0, 10, 10), Rect(0, 2, 0, 3), false, Rect()},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.intersects, c.a.Intersects(c.b))
        << c.b.x() << "," << c.b.y() << "," << c.b.width() << "," << c.b.height();
    EXPECT_EQ(c.intersection, c.a.Intersect(c.b)) << c.b.x() << "," << c.b.y();
  }
}

TEST(RectTest, UnionIgnoresEmptyRectangles) {
  struct Case {
    Rect a, b, result;
  };
  // In the first case the edges are max(10, 25) = 25 and max(10, 35) = 35; in the next two the
  // empty operand, even far away, leaves the other unchanged.
  const Case kCases[] = {
      {Rect(0, 0, 10, 10), Rect(20, 30, 5, 5), Rect(0, 0, 25, 35)},
      {Rect(-100, -100, 0, 5), Rect(20, 30, 5, 5), Rect(20, 30, 5, 5)},
      {Rect(20, 30, 5, 5), Rect(500, 500, 5, 0), Rect(20, 30, 5, 5)},
      {Rect(5, 5, 2, 2), Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.result, c.a.Union(c.b)) << c.a.x();
}

TEST(RectTest, Inset) {
  Rect rect(10, 10, 20, 20);
  rect.Inset(1, 2, 3, 4);
  ExpectRect(11, 12, 16, 14, rect);
  Rect narrow(10, 10, 5, 20);
  // Width 5 - 8 = -3 is stored as 0 while x still moves to 18.
  narrow.Inset(8, 0, 0, 0);
  ExpectRect(18, 10, 0, 20, narrow);
  Rect grown(10, 10, 5, 5);
  // Negative insets grow each axis by both amounts: 5 + 1 + 1 = 7, and the origin moves to 9.
  grown.Inset(-1, -1, -1, -1);
  ExpectRect(9, 9, 7, 7, grown);
}

TEST(RectTest, CenterPointRoundsUp) {
  // (3 + 1) / 2 and (4 + 1) / 2 both give 2; a zero size gives the origin itself.
  EXPECT_EQ(Point(2, 2), Rect(0, 0, 3, 3).CenterPoint());
  EXPECT_EQ(Point(2, 2), Rect(0, 0, 4, 4).CenterPoint());
  EXPECT_EQ(Point(10, 20), Rect(10, 20, 0, 0).CenterPoint());
}

TEST(RectTest, AdjustToFit) {
  const Rect bounds(0, 0, 100, 100);
  struct Case {
    Rect rect, result;
  };
  // Traced: (-5, 95, 10, 10) snaps x to 0, and y's far edge min(105, 100) = 100 sets y to 90. (50,
  // 50, 300, 300) caps each extent to 100, so the far edge is 100 and the origin 0.
  const Case kCases[] = {
      {Rect(90, 0, 20, 20), Rect(80, 0, 20, 20)},     {Rect(-10, 0, 200, 20), Rect(0, 0, 100, 20)},
      {Rect(10, 10, 20, 20), Rect(10, 10, 20, 20)},   {Rect(-5, 95, 10, 10), Rect(0, 90, 10, 10)},
      {Rect(50, 50, 300, 300), Rect(0, 0, 100, 100)},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.result, c.rect.AdjustToFit(bounds)) << c.rect.x();
}

TEST(RectTest, EdgesWrapAtThirtyTwoBits) {
  // right() is INT_MAX + 1, which wraps to INT_MIN; the point wraps the same way in both
  // directions.
  const Rect rect(INT_MAX, 0, 1, 1);
  EXPECT_EQ(INT_MIN, rect.right());
  Point point(INT_MAX, INT_MIN);
  point.Offset(1, -1);
  EXPECT_EQ(Point(INT_MIN, INT_MAX), point);
}

}  // namespace
}  // namespace gfx
