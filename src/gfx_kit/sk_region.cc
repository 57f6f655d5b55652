/*
 * Sets region bounds; empty rectangles empty the region, which then never becomes complex.
 */
#include "gfx_kit/sk_region.h"

void SkRegion::setRect(const SkIRect& rect) {
  if (rect.isEmpty()) {
    setEmpty();
    return;
  }
  bounds_ = rect;
  complex_ = false;
}

void SkRegion::setComplex(const SkIRect& bounds) {
  setRect(bounds);
  if (!isEmpty()) complex_ = true;
}
