/*
 * Builds linear and radial shaders that keep their colour stops and tile mode, and turns them into
 * cairo patterns on request. Each subclass creates the pattern for its geometry and passes it to
 * the shared finish step. That step adds the stops, sets the extend mode from the tile mode and
 * applies the local matrix.
 */
#include "gfx_kit/sk_gradient_shader.h"

#include <vector>

#include "gfx_kit/sk_cairo.h"

namespace {

class SkGradient : public SkShader {
 public:
  SkGradient(const SkColor colors[], const SkScalar pos[], int count, TileMode mode) : mode_(mode) {
    for (int i = 0; i < count; ++i) {
      colors_.push_back(colors[i]);
      // With null pos, the stops are spaced evenly at i/(count−1), so three colours sit at 0, 0.5
      // and 1. Both factories require count ≥ 2, so the divisor is never zero.
      pos_.push_back(pos ? pos[i] : static_cast<SkScalar>(i) / (count - 1));
    }
  }

 protected:
  // Adds the stops and the tiling and applies the local matrix.
  cairo_pattern_t* finish(cairo_pattern_t* pattern) const {
    for (size_t i = 0; i < colors_.size(); ++i) {
      SkColor c = colors_[i];
      cairo_pattern_add_color_stop_rgba(pattern, pos_[i], SkColorGetR(c) / 255.0,
                                        SkColorGetG(c) / 255.0, SkColorGetB(c) / 255.0,
                                        SkColorGetA(c) / 255.0);
    }
    cairo_pattern_set_extend(pattern, sk_cairo::ToExtend(mode_));
    return applyLocalMatrix(pattern);
  }

 private:
  std::vector<SkColor> colors_;
  std::vector<SkScalar> pos_;
  TileMode mode_;
};

class SkLinearGradient : public SkGradient {
 public:
  SkLinearGradient(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[], int count,
                   TileMode mode)
      : SkGradient(colors, pos, count, mode), p0_(pts[0]), p1_(pts[1]) {}

  cairo_pattern_t* createPattern(bool) const override {
    return finish(cairo_pattern_create_linear(p0_.fX, p0_.fY, p1_.fX, p1_.fY));
  }

 private:
  SkPoint p0_, p1_;
};

class SkRadialGradient : public SkGradient {
 public:
  SkRadialGradient(const SkPoint& center, SkScalar radius, const SkColor colors[],
                   const SkScalar pos[], int count, TileMode mode)
      : SkGradient(colors, pos, count, mode), center_(center), radius_(radius) {}

  cairo_pattern_t* createPattern(bool) const override {
    // Both circles share the centre and the inner one has radius 0, so stop 0 lies at the centre
    // and stop 1 at radius_.
    return finish(
        cairo_pattern_create_radial(center_.fX, center_.fY, 0, center_.fX, center_.fY, radius_));
  }

 private:
  SkPoint center_;
  SkScalar radius_;
};

}  // namespace

SkShader* SkGradientShader::CreateLinear(const SkPoint pts[2], const SkColor colors[],
                                         const SkScalar pos[], int count, SkShader::TileMode mode) {
  // Besides count < 2, null points or null colours also yield null.
  if (!pts || !colors || count < 2) return nullptr;
  return new SkLinearGradient(pts, colors, pos, count, mode);
}

SkShader* SkGradientShader::CreateRadial(const SkPoint& center, SkScalar radius,
                                         const SkColor colors[], const SkScalar pos[], int count,
                                         SkShader::TileMode mode) {
  if (!colors || count < 2 || radius <= 0) return nullptr;
  return new SkRadialGradient(center, radius, colors, pos, count, mode);
}
