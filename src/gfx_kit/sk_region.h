// A device-space clip region as the canvas reports it to its device: its
// integer bounds, and whether it is more than that one rectangle (a clip
// path, or a rectangle that is not axis-aligned under the matrix).
#ifndef WUZO_GFX_KIT_SK_REGION_H_
#define WUZO_GFX_KIT_SK_REGION_H_

#include "gfx_kit/sk_types.h"

class SkRegion {
 public:
  enum Op {
    kIntersect_Op,
  };

  SkRegion() = default;
  explicit SkRegion(const SkIRect& rect) { setRect(rect); }

  void setEmpty() {
    bounds_.setEmpty();
    complex_ = false;
  }
  // An empty rectangle makes the region empty.
  void setRect(const SkIRect& rect);
  void setComplex(const SkIRect& bounds);

  bool isEmpty() const { return bounds_.isEmpty(); }
  bool isRect() const { return !isEmpty() && !complex_; }
  bool isComplex() const { return !isEmpty() && complex_; }
  const SkIRect& getBounds() const { return bounds_; }

 private:
  SkIRect bounds_;
  bool complex_ = false;
};

#endif  // WUZO_GFX_KIT_SK_REGION_H_
