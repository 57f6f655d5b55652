/*
 * Turns a paint's clip into the range of fixed-height rows it touches. ClipBoundsOf reads the
 * canvas clip as whole pixels, and RowsInArea divides the area's top and bottom edges by the row
 * height.
 */
#include "layout/painted_rows.h"

#include <algorithm>
#include <cmath>

#include "app/gfx/canvas.h"

namespace layout {

gfx::Rect ClipBoundsOf(const gfx::Canvas& canvas) {
  SkRect clip;
  canvas.getClipBounds(&clip);
  auto round = [](float value) { return static_cast<int>(std::floor(value + 0.5f)); };
  return gfx::Rect(round(clip.fLeft), round(clip.fTop), round(clip.fRight - clip.fLeft),
                   round(clip.fBottom - clip.fTop));
}

PaintedRows RowsInArea(int top, int height, int row_height, int count) {
  PaintedRows rows;
  rows.first = std::max(0, top / row_height);
  rows.first_full = rows.first + (top % row_height != 0 ? 1 : 0);
  const int bottom = top + height;
  rows.end_full = std::min(count, bottom / row_height);
  // A bottom edge inside a row rounds up. For example, 130 / 50 is 2 with 30 left over, so end is
  // 3 while end_full stays 2.
  rows.end = std::min(count, bottom / row_height + (bottom % row_height != 0 ? 1 : 0));
  return rows;
}

}  // namespace layout
