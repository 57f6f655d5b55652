/*
 * Rect geometry computed from an origin and a size, with the right and bottom edges derived by
 * wrapping addition. Every extent passes through the Size setters, so results of Intersect, Union,
 * Inset and AdjustToFit never hold a negative width or height. AdjustToFit runs FitAlongAxis once
 * per axis on copies of the fields and builds the result from them.
 */
#include "base/gfx/rect.h"

#include <algorithm>

#include "base/gfx/wrapping_add.h"

namespace gfx {

namespace {

// Works on one axis. An origin before the bounds snaps to the bounds' origin; otherwise the far
// edge is clamped to the bounds' end and the origin is set back by the (capped) extent. Example:
// bounds 0 and 100, origin 90, extent 20 gives far edge min(110, 100) = 100 and origin 80.
void FitAlongAxis(int bounds_origin, int bounds_extent, int* origin, int* extent) {
  if (*origin < bounds_origin) {
    *origin = bounds_origin;
    *extent = std::min(*extent, bounds_extent);
  } else {
    *extent = std::min(*extent, bounds_extent);
    *origin = WrappingSub(
        std::min(WrappingAdd(*origin, *extent), WrappingAdd(bounds_origin, bounds_extent)),
        *extent);
  }
}

}  // namespace

void Rect::AssignRECT(const RECT& rect) {
  // A right edge left of the left edge gives a negative width, which Size stores as 0 at x = left.
  SetRect(rect.left, rect.top, WrappingSub(rect.right, rect.left),
          WrappingSub(rect.bottom, rect.top));
}

RECT Rect::ToRECT() const {
  RECT rect;
  rect.left = x();
  rect.top = y();
  rect.right = right();
  rect.bottom = bottom();
  return rect;
}

int Rect::right() const { return WrappingAdd(x(), width()); }

int Rect::bottom() const { return WrappingAdd(y(), height()); }

void Rect::SetRect(int x, int y, int width, int height) {
  origin_.SetPoint(x, y);
  size_.SetSize(width, height);
}

bool Rect::Equals(const Rect& other) const {
  return origin_ == other.origin_ && size_ == other.size_;
}

bool Rect::Contains(int px, int py) const {
  return px >= x() && px < right() && py >= y() && py < bottom();
}

bool Rect::Intersects(const Rect& other) const {
  return !(other.x() >= right() || other.right() <= x() || other.y() >= bottom() ||
           other.bottom() <= y());
}

Rect Rect::Intersect(const Rect& other) const {
  const int left = std::max(x(), other.x());
  const int top = std::max(y(), other.y());
  const int right_edge = std::min(right(), other.right());
  const int bottom_edge = std::min(bottom(), other.bottom());
  // Without overlap on either axis the result is the default rectangle at 0, 0, not a zero-sized
  // one at the overlap position.
  if (left >= right_edge || top >= bottom_edge) return Rect();
  return Rect(left, top, WrappingSub(right_edge, left), WrappingSub(bottom_edge, top));
}

Rect Rect::Union(const Rect& other) const {
  // The empty checks come first so an empty operand's origin cannot pull the left or top edge
  // outwards.
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  const int left = std::min(x(), other.x());
  const int top = std::min(y(), other.y());
  const int right_edge = std::max(right(), other.right());
  const int bottom_edge = std::max(bottom(), other.bottom());
  return Rect(left, top, WrappingSub(right_edge, left), WrappingSub(bottom_edge, top));
}

void Rect::Inset(int left, int top, int right, int bottom) {
  // The origin moves first, then each extent loses both amounts; negative amounts grow the
  // rectangle. Example: (10, 10, 20, 20) inset by (1, 2, 3, 4) gives (11, 12, 16, 14).
  Offset(left, top);
  set_width(std::max(WrappingSub(WrappingSub(width(), left), right), 0));
  set_height(std::max(WrappingSub(WrappingSub(height(), top), bottom), 0));
}

Point Rect::CenterPoint() const {
  // Adding 1 before halving rounds up for odd extents: width 3 gives 2, width 4 gives 2, width 0
  // gives the origin.
  return Point(WrappingAdd(x(), WrappingAdd(width(), 1) / 2),
               WrappingAdd(y(), WrappingAdd(height(), 1) / 2));
}

Rect Rect::AdjustToFit(const Rect& bounds) const {
  int new_x = x(), new_y = y(), new_width = width(), new_height = height();
  FitAlongAxis(bounds.x(), bounds.width(), &new_x, &new_width);
  FitAlongAxis(bounds.y(), bounds.height(), &new_y, &new_height);
  return Rect(new_x, new_y, new_width, new_height);
}

}  // namespace gfx
