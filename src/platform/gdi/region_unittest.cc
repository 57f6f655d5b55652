#include "platform/gdi/region.h"

#include <gtest/gtest.h>

namespace {

std::string Describe(HRGN rgn) {
  std::string s;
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
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 0, 15, 10);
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
  EXPECT_EQ(0, box.left + box.top + box.right + box.bottom);
  EXPECT_EQ(COMPLEXREGION, CombineRgn(dst, a, b, RGN_OR));
  EXPECT_EQ(COMPLEXREGION, GetRgnBox(dst, &box));
  EXPECT_EQ(6, box.right);
  EXPECT_TRUE(PtInRegion(dst, 5, 5));
  EXPECT_FALSE(PtInRegion(dst, 3, 3));
  EXPECT_FALSE(PtInRegion(dst, 6, 6));  // right and bottom lie outside
  RECT probe{1, 1, 5, 5};
  EXPECT_TRUE(RectInRegion(dst, &probe));
  EXPECT_EQ(COMPLEXREGION, OffsetRgn(dst, 10, 0));
  EXPECT_TRUE(PtInRegion(dst, 15, 5));
  EXPECT_EQ(ERROR, CombineRgn(dst, a, nullptr, RGN_AND));
  EXPECT_EQ(ERROR, CombineRgn(dst, a, b, 99));
  HRGN inverted = CreateRectRgn(5, 5, 1, 1);
  EXPECT_EQ(NULLREGION, GetRgnBox(inverted, &box));
  for (HRGN r : {a, b, dst, inverted}) DeleteObject(r);
  EXPECT_FALSE(DeleteObject(a));
}
