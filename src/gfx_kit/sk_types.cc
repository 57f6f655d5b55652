/*
 * Intersection, sorting and rounding for the integer and float rectangles. Each intersect tests
 * with Intersects first, so a failed one returns false and leaves the rectangle unchanged.
 */
#include "gfx_kit/sk_types.h"

#include <algorithm>

bool SkIRect::intersect(const SkIRect& r) {
  if (!Intersects(*this, r)) return false;
  set(std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
      std::min(fBottom, r.fBottom));
  return true;
}

// Empty inputs never intersect, and neither do touching edges: [0,5) and [5,9) give 5 < 5, which
// is false.
bool SkIRect::Intersects(const SkIRect& a, const SkIRect& b) {
  return !a.isEmpty() && !b.isEmpty() &&
         std::max(a.fLeft, b.fLeft) < std::min(a.fRight, b.fRight) &&
         std::max(a.fTop, b.fTop) < std::min(a.fBottom, b.fBottom);
}

void SkRect::sort() {
  if (fLeft > fRight) std::swap(fLeft, fRight);
  if (fTop > fBottom) std::swap(fTop, fBottom);
}

bool SkRect::intersect(const SkRect& r) {
  if (!Intersects(*this, r)) return false;
  set(std::max(fLeft, r.fLeft), std::max(fTop, r.fTop), std::min(fRight, r.fRight),
      std::min(fBottom, r.fBottom));
  return true;
}

bool SkRect::Intersects(const SkRect& a, const SkRect& b) {
  return !a.isEmpty() && !b.isEmpty() &&
         std::max(a.fLeft, b.fLeft) < std::min(a.fRight, b.fRight) &&
         std::max(a.fTop, b.fTop) < std::min(a.fBottom, b.fBottom);
}

// Each edge goes through SkScalarRound, so an edge at 1.5 rounds to 2.
void SkRect::round(SkIRect* dst) const {
  dst->set(SkScalarRound(fLeft), SkScalarRound(fTop), SkScalarRound(fRight),
           SkScalarRound(fBottom));
}

// Floors left and top and ceils right and bottom, so (0.2,0.2,3.1,3.9) becomes (0,0,4,4).
void SkRect::roundOut(SkIRect* dst) const {
  dst->set(SkScalarFloor(fLeft), SkScalarFloor(fTop), SkScalarCeil(fRight), SkScalarCeil(fBottom));
}
