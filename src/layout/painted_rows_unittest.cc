/*
 * Checks RowsInArea on table cases: whole rows, partial rows, a list shorter than the area and an
 * empty list. Also checks that ClipBoundsOf reports the clip in the canvas's own coordinates.
 */
#include "layout/painted_rows.h"

#include <gtest/gtest.h>

#include "app/gfx/canvas.h"

namespace layout {
namespace {

TEST(PaintedRowsTest, RowsOfAnArea) {
  struct Case {
    int top, height, row_height, count;
    int first, first_full, end_full, end;
  } cases[] = {
      {0, 100, 50, 10, 0, 0, 2, 2},
      {30, 100, 50, 10, 0, 1, 2, 3},   // top inside row 0, bottom inside row 2
      {50, 100, 50, 10, 1, 1, 3, 3},
      {30, 100, 50, 2, 0, 1, 2, 2},    // the ends stop at the count
      {470, 320, 47, 10000, 10, 10, 16, 17},
      {0, 100, 50, 0, 0, 0, 0, 0},
  };
  // In the 47-pixel case, 470 / 47 is exactly 10, so first and first_full are both 10. The bottom
  // at 790 is 16 rows plus 38 pixels, so end_full is 16 and end is 17.
  for (const Case& c : cases) {
    PaintedRows rows = RowsInArea(c.top, c.height, c.row_height, c.count);
    EXPECT_EQ(c.first, rows.first) << c.top << "+" << c.height;
    EXPECT_EQ(c.first_full, rows.first_full) << c.top << "+" << c.height;
    EXPECT_EQ(c.end_full, rows.end_full) << c.top << "+" << c.height;
    EXPECT_EQ(c.end, rows.end) << c.top << "+" << c.height;
  }
}

TEST(PaintedRowsTest, ClipBoundsInTheCanvasCoordinates) {
  gfx::Canvas canvas(100, 200, true);
  canvas.TranslateInt(0, -30);
  // The expected rect equals the rect clipped after translating by -30, so the bounds come back in
  // the translated coordinates the clip was set in.
  canvas.ClipRectInt(5, 40, 50, 60);
  EXPECT_EQ(gfx::Rect(5, 40, 50, 60), ClipBoundsOf(canvas));
}

}  // namespace
}  // namespace layout
