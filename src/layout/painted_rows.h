// Which rows of a list of fixed-height rows one paint covers. The lists that
// paint their rows themselves (no child views) keep this bookkeeping so that
// the arrow keys and a scrolling parent know what is on screen.
#ifndef WUZO_LAYOUT_PAINTED_ROWS_H_
#define WUZO_LAYOUT_PAINTED_ROWS_H_

#include "base/gfx/rect.h"

namespace gfx {
class Canvas;
}

namespace layout {

struct PaintedRows {
  // The first row the paint touches, never below 0.
  int first = 0;
  // The first row whose top lies at or below the top of the painted area.
  int first_full = 0;
  // One past the last row whose bottom lies within the painted area.
  int end_full = 0;
  // One past the last row the paint touches.
  int end = 0;
};

// The canvas clip's bounds rounded to whole pixels (left, top and the size
// each rounded half up).
gfx::Rect ClipBoundsOf(const gfx::Canvas& canvas);

// The rows of `count` rows of `row_height` pixels that the painted area from
// `top` down `height` pixels covers. REQUIRES: row_height > 0.
PaintedRows RowsInArea(int top, int height, int row_height, int count);

}  // namespace layout

#endif  // WUZO_LAYOUT_PAINTED_ROWS_H_
