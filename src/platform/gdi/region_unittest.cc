/*
 * Exercises the HRGN functions end to end. The tests cover each CombineRgn mode on two overlapping
 * squares, disjoint and empty results with box, point and rectangle queries, empty and inverted
 * probe rectangles, and RGN_COPY without a second region. Describe renders a region's rectangles
 * in the order Rects returns them.
 */
#include "platform/gdi/region.h"

#include <gtest/gtest.h>

namespace {

std::string Describe(HRGN rgn) {
  std::string s;
  // The lookup result is dereferenced directly, so rgn must name a live region.
  for (const RECT& r : platform::RegionFromHandle(rgn)->Rects())
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
  return s;
}

}  // namespace

TEST(RegionTest, CombineModes) {
  struct Case {
    int mode;
    int complexity;
    const char* rects;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, "(5,0,10,10)"},
      {RGN_OR, SIMPLEREGION, "(0,0,15,10)"},
      {RGN_XOR, COMPLEXREGION, "(0,0,5,10)(10,0,15,10)"},
      {RGN_DIFF, SIMPLEREGION, "(0,0,5,10)"},
      {RGN_COPY, SIMPLEREGION, "(0,0,10,10)"},
  };
  for (const Case& c : cases) {
    // a spans x 0–10 and b spans x 5–15 on the same rows, overlapping in 5–10. OR merges them into
    // one rectangle, while XOR leaves the two outer strips, a complex region.
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 0, 15, 10);
    // Fresh handles each pass make every mode start from the same empty dst.
    HRGN dst = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.complexity, CombineRgn(dst, a, b, c.mode)) << c.mode;
    EXPECT_EQ(c.rects, Describe(dst)) << c.mode;
    for (HRGN r : {a, b, dst}) EXPECT_TRUE(DeleteObject(r));
  }
}

TEST(RegionTest, DisjointAndEmptyResults) {
  HRGN a = CreateRectRgn(0, 0, 2, 2);
  HRGN b = CreateRectRgn(5, 5, 6, 6);
  HRGN dst = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(NULLREGION, CombineRgn(dst, a, b, RGN_AND));
  RECT box;
  EXPECT_EQ(NULLREGION, GetRgnBox(dst, &box));
  // An empty region's box is all zeros, so the sum is 0.
  EXPECT_EQ(0, box.left + box.top + box.right + box.bottom);
  EXPECT_EQ(COMPLEXREGION, CombineRgn(dst, a, b, RGN_OR));
  // The two disjoint squares form a complex region whose box reaches x = 6.
  EXPECT_EQ(COMPLEXREGION, GetRgnBox(dst, &box));
  EXPECT_EQ(6, box.right);
  EXPECT_TRUE(PtInRegion(dst, 5, 5));
  EXPECT_FALSE(PtInRegion(dst, 3, 3));
  // The pixel at (6, 6) is just past b's right and bottom edges, so it lies outside.
  EXPECT_FALSE(PtInRegion(dst, 6, 6));  // right and bottom lie outside
  RECT probe{1, 1, 5, 5};
  // The probe (1,1,5,5) overlaps only a's corner, showing that partial overlap is enough.
  EXPECT_TRUE(RectInRegion(dst, &probe));
  // Moving by 10 takes b's pixel at (5, 5) to (15, 5).
  EXPECT_EQ(COMPLEXREGION, OffsetRgn(dst, 10, 0));
  EXPECT_TRUE(PtInRegion(dst, 15, 5));
  EXPECT_EQ(ERROR, CombineRgn(dst, a, nullptr, RGN_AND));
  EXPECT_EQ(ERROR, CombineRgn(dst, a, b, 99));
  // An inverted rectangle still creates a handle, but its region is empty.
  HRGN inverted = CreateRectRgn(5, 5, 1, 1);
  EXPECT_EQ(NULLREGION, GetRgnBox(inverted, &box));
  for (HRGN r : {a, b, dst, inverted}) DeleteObject(r);
  // Deleting an already deleted handle fails.
  EXPECT_FALSE(DeleteObject(a));
}

TEST(RegionTest, AnEmptyRectangleIsNeverInARegion) {
  HRGN simple = CreateRectRgn(0, 0, 10, 10);
  HRGN complex = CreateRectRgn(0, 0, 0, 0);
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(6, 6, 10, 10);
  // The union of two diagonal corner squares cannot be one rectangle, so the region is complex.
  ASSERT_EQ(COMPLEXREGION, CombineRgn(complex, a, b, RGN_OR));
  const struct {
    const char* name;
    RECT rect;
    BOOL in_simple;
    BOOL in_complex;
  } cases[] = {
      {"a square inside", {1, 1, 3, 3}, TRUE, TRUE},
      {"no width inside", {2, 1, 2, 3}, FALSE, FALSE},
      {"no height inside", {1, 2, 3, 2}, FALSE, FALSE},
      {"a point inside", {7, 7, 7, 7}, FALSE, FALSE},
      {"a point on a corner", {0, 0, 0, 0}, FALSE, FALSE},
      {"turned over the region", {9, 9, 1, 1}, FALSE, FALSE},
      {"turned left to right", {3, 1, 1, 3}, FALSE, FALSE},
      {"turned top to bottom", {1, 3, 3, 1}, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.in_simple, RectInRegion(simple, &c.rect));
    EXPECT_EQ(c.in_complex, RectInRegion(complex, &c.rect));
  }
  for (HRGN r : {simple, complex, a, b}) DeleteObject(r);
}

TEST(RegionTest, CopyNeedsNoSecondRegion) {
  HRGN a = CreateRectRgn(1, 2, 3, 4);
  HRGN dst = CreateRectRgn(0, 0, 0, 0);
  // RGN_COPY ignores src2, so the null handle is not an error here.
  EXPECT_EQ(SIMPLEREGION, CombineRgn(dst, a, nullptr, RGN_COPY));
  EXPECT_EQ("(1,2,3,4)", Describe(dst));
  for (HRGN r : {a, dst}) DeleteObject(r);
}
