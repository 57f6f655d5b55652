// How to draw: colour, style, stroke width, anti-aliasing, bitmap filtering,
// transfer mode and an optional shader (which replaces the colour; the
// colour's alpha still applies).
#ifndef WUZO_GFX_KIT_SK_PAINT_H_
#define WUZO_GFX_KIT_SK_PAINT_H_

#include "gfx_kit/sk_types.h"
#include "gfx_kit/sk_xfermode.h"

class SkShader;

class SkPaint {
 public:
  enum Style {
    kFill_Style,
    kStroke_Style,
    kStrokeAndFill_Style,
  };

  SkPaint() = default;
  SkPaint(const SkPaint& src);
  SkPaint& operator=(const SkPaint& src);
  ~SkPaint();

  SkColor getColor() const { return color_; }
  void setColor(SkColor c) { color_ = c; }
  void setARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
    color_ = SkColorSetARGB(a, r, g, b);
  }
  unsigned getAlpha() const { return SkColorGetA(color_); }
  void setAlpha(unsigned a) { color_ = (color_ & 0x00FFFFFF) | ((a & 0xFF) << 24); }

  Style getStyle() const { return style_; }
  void setStyle(Style s) { style_ = s; }
  // 0 is a hairline: one device pixel wide whatever the matrix.
  SkScalar getStrokeWidth() const { return stroke_width_; }
  void setStrokeWidth(SkScalar w) { stroke_width_ = w < 0 ? 0 : w; }

  bool isAntiAlias() const { return anti_alias_; }
  void setAntiAlias(bool aa) { anti_alias_ = aa; }
  bool isFilterBitmap() const { return filter_bitmap_; }
  void setFilterBitmap(bool filter) { filter_bitmap_ = filter; }

  SkXfermode::Mode getXfermodeMode() const { return mode_; }
  void setXfermodeMode(SkXfermode::Mode mode) { mode_ = mode; }

  SkShader* getShader() const { return shader_; }
  // Takes a reference to `shader` (null clears it) and returns it.
  SkShader* setShader(SkShader* shader);

 private:
  SkColor color_ = SK_ColorBLACK;
  Style style_ = kFill_Style;
  SkScalar stroke_width_ = 0;
  bool anti_alias_ = false;
  bool filter_bitmap_ = false;
  SkXfermode::Mode mode_ = SkXfermode::kSrcOver_Mode;
  SkShader* shader_ = nullptr;
};

#endif  // WUZO_GFX_KIT_SK_PAINT_H_
