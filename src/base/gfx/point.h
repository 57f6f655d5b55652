// A point on the integer pixel plane. A plain value type.
#ifndef WUZO_BASE_GFX_POINT_H_
#define WUZO_BASE_GFX_POINT_H_

#include "platform/win_types.h"

namespace gfx {

class Point {
 public:
  Point() = default;
  Point(int x, int y) : x_(x), y_(y) {}

  static Point FromPOINT(const POINT& point) { return Point(point.x, point.y); }
  POINT ToPOINT() const;

  int x() const { return x_; }
  int y() const { return y_; }
  void set_x(int x) { x_ = x; }
  void set_y(int y) { y_ = y; }
  void SetPoint(int x, int y) {
    x_ = x;
    y_ = y;
  }

  // Moves the point by (dx, dy); coordinates wrap at 32 bits.
  void Offset(int dx, int dy);

  bool operator==(const Point& other) const { return x_ == other.x_ && y_ == other.y_; }
  bool operator!=(const Point& other) const { return !(*this == other); }

 private:
  int x_ = 0;
  int y_ = 0;
};

}  // namespace gfx

#endif  // WUZO_BASE_GFX_POINT_H_
