/*
 * Turns shaders into cairo patterns. The bitmap shader wraps its bitmap in a surface and a
 * pattern, and sets the tile mode as the pattern's extend and the sampling filter.
 * applyLocalMatrix then gives the pattern the inverse of the local matrix, since cairo's pattern
 * matrix maps user space into pattern space.
 */
#include "gfx_kit/sk_shader.h"

#include "gfx_kit/sk_cairo.h"

namespace {

class SkBitmapShader : public SkShader {
 public:
  SkBitmapShader(const SkBitmap& bitmap, TileMode mode) : bitmap_(bitmap), mode_(mode) {}

  cairo_pattern_t* createPattern(bool filter) const override {
    cairo_surface_t* surface = sk_cairo::CreateSurface(bitmap_);
    if (!surface) return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // The pattern keeps its own reference to the surface, so this reference has to be released
    // here.
    cairo_surface_destroy(surface);
    cairo_pattern_set_extend(pattern, sk_cairo::ToExtend(mode_));
    cairo_pattern_set_filter(pattern, filter ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    return applyLocalMatrix(pattern);
  }

 private:
  SkBitmap bitmap_;
  TileMode mode_;
};

}  // namespace

cairo_pattern_t* SkShader::applyLocalMatrix(cairo_pattern_t* pattern) const {
  SkMatrix inverse;
  if (!getLocalMatrix().invert(&inverse)) {
    cairo_pattern_destroy(pattern);
    return nullptr;
  }
  cairo_matrix_t m;
  sk_cairo::ToCairoMatrix(inverse, &m);
  cairo_pattern_set_matrix(pattern, &m);
  return pattern;
}

SkShader* SkShader::CreateBitmapShader(const SkBitmap& bitmap, TileMode tmx, TileMode tmy) {
  (void)tmx;
  return new SkBitmapShader(bitmap, tmy);
}
