/*
 * Implements the copy, assignment and release of a paint's shader reference. The copy constructor
 * takes a reference to the source's shader, assignment goes through setShader, and the destructor
 * drops the reference it holds.
 */
#include "gfx_kit/sk_paint.h"

#include "gfx_kit/sk_shader.h"

SkPaint::SkPaint(const SkPaint& src)
    : color_(src.color_),
      style_(src.style_),
      stroke_width_(src.stroke_width_),
      anti_alias_(src.anti_alias_),
      filter_bitmap_(src.filter_bitmap_),
      mode_(src.mode_),
      shader_(SkSafeRef(src.shader_)) {}

SkPaint& SkPaint::operator=(const SkPaint& src) {
  if (this != &src) {
    setShader(src.shader_);
    color_ = src.color_;
    style_ = src.style_;
    stroke_width_ = src.stroke_width_;
    anti_alias_ = src.anti_alias_;
    filter_bitmap_ = src.filter_bitmap_;
    mode_ = src.mode_;
  }
  return *this;
}

SkPaint::~SkPaint() { SkSafeUnref(shader_); }

SkShader* SkPaint::setShader(SkShader* shader) {
  // The new shader is referenced before the old one is released, so setting the same shader again
  // cannot delete it when this paint held its last reference.
  SkSafeRef(shader);
  SkSafeUnref(shader_);
  shader_ = shader;
  return shader;
}
