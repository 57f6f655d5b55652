// An integer rectangle: an origin and a size. The right edge (x + width) and
// the bottom edge (y + height) lie outside the rectangle; it is empty when its
// width or height is 0. Widths and heights go through the Size setters, so a
// negative result is stored as 0. A plain value type.
#ifndef WUZO_BASE_GFX_RECT_H_
#define WUZO_BASE_GFX_RECT_H_

#include "base/gfx/point.h"
#include "base/gfx/size.h"
#include "platform/win_types.h"

namespace gfx {

class Rect {
 public:
  Rect() = default;
  Rect(int width, int height) : size_(width, height) {}
  Rect(int x, int y, int width, int height) : origin_(x, y), size_(width, height) {}
  Rect(const Point& origin, const Size& size) : origin_(origin), size_(size) {}
  // x = left, y = top, width = right - left, height = bottom - top.
  explicit Rect(const RECT& rect) { AssignRECT(rect); }

  static Rect FromSize(int width, int height) { return Rect(width, height); }
  static Rect FromXYWH(int x, int y, int width, int height) { return Rect(x, y, width, height); }
  static Rect FromOriginAndSize(const Point& origin, const Size& size) {
    return Rect(origin, size);
  }
  static Rect FromRECT(const RECT& rect) { return Rect(rect); }

  void AssignRECT(const RECT& rect);
  RECT ToRECT() const;

  int x() const { return origin_.x(); }
  int y() const { return origin_.y(); }
  int width() const { return size_.width(); }
  int height() const { return size_.height(); }
  int right() const;
  int bottom() const;
  const Point& origin() const { return origin_; }
  const Size& size() const { return size_; }

  void set_x(int x) { origin_.set_x(x); }
  void set_y(int y) { origin_.set_y(y); }
  void set_width(int width) { size_.set_width(width); }
  void set_height(int height) { size_.set_height(height); }
  void set_origin(const Point& origin) { origin_ = origin; }
  void set_size(const Size& size) { size_ = size; }
  void SetRect(int x, int y, int width, int height);

  // Moves the origin by (dx, dy).
  void Offset(int dx, int dy) { origin_.Offset(dx, dy); }

  bool IsEmpty() const { return size_.IsEmpty(); }
  bool Equals(const Rect& other) const;
  bool operator==(const Rect& other) const { return Equals(other); }
  bool operator!=(const Rect& other) const { return !Equals(other); }

  // True when x <= px < right and y <= py < bottom.
  bool Contains(int px, int py) const;

  // False when the rectangles lie apart or only touch at an edge. An empty
  // rectangle still intersects one whose interior spans its position.
  bool Intersects(const Rect& other) const;

  // The common part, or 0, 0, 0, 0 when it has no width or no height.
  Rect Intersect(const Rect& other) const;

  // The smallest rectangle holding both; an empty operand is ignored, its
  // origin included.
  Rect Union(const Rect& other) const;

  // Moves the edges inwards: x += left, y += top, width and height shrink by
  // the two amounts of their axis but not below 0.
  void Inset(int left, int top, int right, int bottom);

  // (x + (width + 1) / 2, y + (height + 1) / 2).
  Point CenterPoint() const;

  // A copy moved and shrunk to lie inside `bounds`: on each axis a part
  // sticking out at the far side slides back in, one sticking out at the near
  // side moves to the near edge, and an extent larger than the bounds' is cut.
  Rect AdjustToFit(const Rect& bounds) const;

 private:
  Point origin_;
  Size size_;
};

}  // namespace gfx

#endif  // WUZO_BASE_GFX_RECT_H_
