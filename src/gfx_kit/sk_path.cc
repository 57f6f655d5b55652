#include "gfx_kit/sk_path.h"

#include <algorithm>
#include <cmath>

// The fill type is kept.
void SkPath::reset() {
  verbs_.clear();
  points_.clear();
  need_move_ = true;
}

SkRect SkPath::getBounds() const {
  // An empty path gives a default-constructed rectangle; otherwise control points count too, so
  // the box can exceed the drawn curve.
  if (points_.empty()) return SkRect();
  SkRect r{points_[0].fX, points_[0].fY, points_[0].fX, points_[0].fY};
  for (const SkPoint& p : points_) {
    r.fLeft = std::min(r.fLeft, p.fX);
    r.fTop = std::min(r.fTop, p.fY);
    r.fRight = std::max(r.fRight, p.fX);
    r.fBottom = std::max(r.fBottom, p.fY);
  }
  return r;
}

void SkPath::moveTo(SkScalar x, SkScalar y) {
  verbs_.push_back(kMove_Verb);
  points_.push_back({x, y});
  need_move_ = false;
}

void SkPath::lineTo(SkScalar x, SkScalar y) {
  // The implicit contour starts at the last stored point, which after close() is the closed
  // contour's final point.
  if (need_move_)
    moveTo(points_.empty() ? 0 : points_.back().fX, points_.empty() ? 0 : points_.back().fY);
  verbs_.push_back(kLine_Verb);
  points_.push_back({x, y});
}

void SkPath::quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2) {
  if (need_move_)
    moveTo(points_.empty() ? 0 : points_.back().fX, points_.empty() ? 0 : points_.back().fY);
  // Example: from (0, 0) with control (3, 0) to (3, 3), the cubic controls are (2, 0) and (3, 1).
  SkPoint p0 = points_.back();
  // A quadratic is the cubic with controls 2/3 of the way to its control point.
  cubicTo(p0.fX + 2.0f / 3 * (x1 - p0.fX), p0.fY + 2.0f / 3 * (y1 - p0.fY),
          x2 + 2.0f / 3 * (x1 - x2), y2 + 2.0f / 3 * (y1 - y2), x2, y2);
}

void SkPath::cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3) {
  if (need_move_)
    moveTo(points_.empty() ? 0 : points_.back().fX, points_.empty() ? 0 : points_.back().fY);
  verbs_.push_back(kCubic_Verb);
  points_.push_back({x1, y1});
  points_.push_back({x2, y2});
  points_.push_back({x3, y3});
}

void SkPath::close() {
  // Repeated closes add only one verb, and closing an empty path adds none; either way the next
  // segment starts a new contour.
  if (!verbs_.empty() && verbs_.back() != kClose_Verb) verbs_.push_back(kClose_Verb);
  need_move_ = true;
}

void SkPath::addRect(const SkRect& r, Direction dir) {
  // With y pointing down, clockwise runs top-left, top-right, bottom-right, bottom-left.
  moveTo(r.fLeft, r.fTop);
  if (dir == kCW_Direction) {
    lineTo(r.fRight, r.fTop);
    lineTo(r.fRight, r.fBottom);
    lineTo(r.fLeft, r.fBottom);
  } else {
    lineTo(r.fLeft, r.fBottom);
    lineTo(r.fRight, r.fBottom);
    lineTo(r.fRight, r.fTop);
  }
  close();
}

void SkPath::addRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, Direction dir) {
  SkRect r = rect;
  r.sort();
  // Radii are clamped to half the side: on a 10×4 rectangle, rx 8 becomes 5 and ry 3 becomes 2.
  rx = std::min(std::max(rx, 0.0f), r.width() / 2);
  ry = std::min(std::max(ry, 0.0f), r.height() / 2);
  if (rx == 0 || ry == 0) {
    addRect(r, dir);
    return;
  }
  // Corner arcs in clockwise order, starting at the top-right corner.
  struct Corner {
    SkScalar cx, cy, start;
  } corners[4] = {{r.fRight - rx, r.fTop + ry, -90},
                  {r.fRight - rx, r.fBottom - ry, 0},
                  {r.fLeft + rx, r.fBottom - ry, 90},
                  {r.fLeft + rx, r.fTop + ry, 180}};
  bool first = true;
  for (int i = 0; i < 4; ++i) {
    // Counter-clockwise walks the corners in reverse and sweeps each arc backwards from its far
    // end; every arc after the first is joined by a lineTo, which draws the straight edges.
    const Corner& c = dir == kCW_Direction ? corners[i] : corners[3 - i];
    SkRect oval{c.cx - rx, c.cy - ry, c.cx + rx, c.cy + ry};
    if (dir == kCW_Direction)
      appendArc(oval, c.start, 90, first);
    else
      appendArc(oval, c.start + 90, -90, first);
    first = false;
  }
  close();
}

void SkPath::addOval(const SkRect& oval, Direction dir) {
  // A full turn from angle 0 starts at the oval's rightmost point and gives four cubic segments.
  appendArc(oval, 0, dir == kCW_Direction ? 360 : -360, true);
  close();
}

void SkPath::addCircle(SkScalar x, SkScalar y, SkScalar radius, Direction dir) {
  addOval(SkRect{x - radius, y - radius, x + radius, y + radius}, dir);
}

void SkPath::addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle) {
  appendArc(oval, startAngle, sweepAngle, true);
  // The arc stays open: the next line or curve starts its own contour.
  need_move_ = true;
}

void SkPath::arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo) {
  // Joins with a line unless a new contour is forced or none is open.
  appendArc(oval, startAngle, sweepAngle, forceMoveTo || need_move_);
}

void SkPath::appendArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool move) {
  double cx = oval.centerX(), cy = oval.centerY();
  double rx = oval.width() / 2, ry = oval.height() / 2;
  sweepAngle = std::max(-360.0f, std::min(360.0f, sweepAngle));
  // ceil(|sweep| / 90), at least 1; the 1e-9 stops exact multiples from rounding up, so 180° gives
  // 2 segments, 100° gives 2 and 0° gives one segment that does not move.
  int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepAngle) / 90.0 - 1e-9)));
  double step = sweepAngle * M_PI / 180.0 / segments;
  double a = startAngle * M_PI / 180.0;
  // Control distance of a cubic that follows a circular arc of `step`.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double angle, double* x, double* y) {
    *x = cx + rx * std::cos(angle);
    *y = cy + ry * std::sin(angle);
  };
  double x0, y0;
  at(a, &x0, &y0);
  if (move)
    moveTo(static_cast<SkScalar>(x0), static_cast<SkScalar>(y0));
  else
    lineTo(static_cast<SkScalar>(x0), static_cast<SkScalar>(y0));
  for (int i = 0; i < segments; ++i) {
    double a1 = a + step;
    double x1, y1;
    at(a1, &x1, &y1);
    // The controls lie along the ellipse's tangent (−rx·sin, ry·cos) at each end: forward from the
    // start point, backward from the end point.
    double c1x = x0 - k * rx * std::sin(a), c1y = y0 + k * ry * std::cos(a);
    double c2x = x1 + k * rx * std::sin(a1), c2y = y1 - k * ry * std::cos(a1);
    cubicTo(static_cast<SkScalar>(c1x), static_cast<SkScalar>(c1y), static_cast<SkScalar>(c2x),
            static_cast<SkScalar>(c2y), static_cast<SkScalar>(x1), static_cast<SkScalar>(y1));
    a = a1;
    x0 = x1;
    y0 = y1;
  }
}

void SkPath::offset(SkScalar dx, SkScalar dy) {
  // Moves points only; verbs are unchanged.
  for (SkPoint& p : points_) {
    p.fX += dx;
    p.fY += dy;
  }
}

void SkPath::transform(const SkMatrix& matrix) {
  // Works in place because mapXY receives each point's coordinates by value before it writes the
  // result.
  matrix.mapPoints(points_.data(), points_.data(), static_cast<int>(points_.size()));
}
