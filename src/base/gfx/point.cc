/*
 * Converts a Point to the platform POINT and offsets it with wrapping addition, so overflow stays
 * defined.
 */
#include "base/gfx/point.h"

#include "base/gfx/wrapping_add.h"

namespace gfx {

POINT Point::ToPOINT() const {
  POINT point;
  point.x = x_;
  point.y = y_;
  return point;
}

void Point::Offset(int dx, int dy) {
  // For example INT_MAX offset by 1 becomes INT_MIN.
  x_ = WrappingAdd(x_, dx);
  y_ = WrappingAdd(y_, dy);
}

}  // namespace gfx
