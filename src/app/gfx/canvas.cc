/*
 * Implements gfx::Canvas's integer drawing on top of the platform canvas. Shapes, lines and
 * bitmaps turn their integer arguments into kit rectangles and paints. Scaled bitmap copies and
 * tiling use a repeating bitmap shader whose local matrix places the source. Text goes to GDI
 * instead: the DrawString methods check the clip, take the device's memory DC with
 * BeginPlatformPaint, shift the rectangle by the translation and call DrawTextW with flags from
 * ComputeFormatFlags. SizeStringInt measures on the screen DC, so it needs no canvas.
 */
#include "app/gfx/canvas.h"

#include "app/gfx/bitmap_platform_device.h"
#include "app/gfx/font.h"
#include "app/l10n_util.h"
#include "base/logging.h"
#include "gfx_kit/sk_shader.h"

namespace gfx {

namespace {

// The focus rectangle's pattern: a one-pixel grey checkerboard, made once and
// kept for the life of the process.
const SkBitmap& FocusBitmap() {
  static const SkBitmap* bitmap = [] {
    SkBitmap* b = new SkBitmap;
    b->setConfig(SkBitmap::kARGB_8888_Config, 32, 32);
    b->allocPixels();
    for (int y = 0; y < 32; ++y) {
      uint32_t* row = b->getAddr32(0, y);
      // A pixel is grey where x + y is odd and transparent where it is even: (0, 0) is clear,
      // while (1, 0) and (0, 1) are grey.
      for (int x = 0; x < 32; ++x) row[x] = (x % 2 + y % 2) % 2 ? 0xFF888888 : 0;
    }
    return b;
  }();
  return *bitmap;
}

int DoDrawText(HDC dc, const std::u16string& text, RECT* rect, int format) {
  // The length is passed in UTF-16 code units, so DrawTextW does not rely on finding a terminator.
  return DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), rect, format);
}

}  // namespace

Canvas::Canvas(int width, int height, bool is_opaque)
    : skia::PlatformCanvas(width, height, is_opaque) {}

Canvas::Canvas() = default;

Canvas::~Canvas() = default;

bool Canvas::ClipRectInt(int x, int y, int w, int h) {
  SkRect rect;
  // iset takes edges, so (x, y, w, h) = (2, 3, 4, 5) becomes left 2, top 3, right 6, bottom 8.
  rect.iset(x, y, x + w, y + h);
  return clipRect(rect);
}

bool Canvas::RectIntersectsClip(int x, int y, int w, int h) const {
  SkRect clip;
  // An empty clip has no bounds, so nothing can intersect it.
  if (!getClipBounds(&clip)) return false;
  SkRect rect;
  rect.iset(x, y, x + w, y + h);
  return SkRect::Intersects(clip, rect);
}

void Canvas::TranslateInt(int x, int y) { translate(SkIntToScalar(x), SkIntToScalar(y)); }

void Canvas::ScaleInt(int x, int y) { scale(SkIntToScalar(x), SkIntToScalar(y)); }

void Canvas::FillRectInt(SkColor color, int x, int y, int w, int h) {
  SkPaint paint;
  paint.setColor(color);
  paint.setStyle(SkPaint::kFill_Style);
  // Source-over blends a translucent colour with what lies under it instead of replacing it.
  paint.setXfermodeMode(SkXfermode::kSrcOver_Mode);
  DrawIntRectWithPaint(x, y, x + w, y + h, paint);
}

void Canvas::DrawRectInt(SkColor color, int x, int y, int w, int h) {
  DrawRectIntWithMode(color, x, y, w, h, SkXfermode::kSrcOver_Mode);
}

void Canvas::DrawRectIntWithMode(SkColor color, int x, int y, int w, int h,
                                 SkXfermode::Mode mode) {
  SkPaint paint;
  paint.setColor(color);
  paint.setStyle(SkPaint::kStroke_Style);
  // Stroke width 0 is the kit's hairline: one pixel wide whatever the matrix.
  paint.setStrokeWidth(0);
  paint.setXfermodeMode(mode);
  DrawIntRectWithPaint(x, y, x + w, y + h, paint);
}

void Canvas::DrawIntRectWithPaint(int left, int top, int right, int bottom,
                                  const SkPaint& paint) {
  SkRect rect;
  rect.iset(left, top, right, bottom);
  drawRect(rect, paint);
}

void Canvas::DrawLineInt(SkColor color, int x1, int y1, int x2, int y2) {
  SkPaint paint;
  paint.setColor(color);
  paint.setStrokeWidth(SkIntToScalar(1));
  drawLine(SkIntToScalar(x1), SkIntToScalar(y1), SkIntToScalar(x2), SkIntToScalar(y2), paint);
}

void Canvas::DrawFocusRect(int x, int y, int w, int h) {
  SkShader* shader = SkShader::CreateBitmapShader(FocusBitmap(), SkShader::kRepeat_TileMode,
                                                  SkShader::kRepeat_TileMode);
  SkPaint paint;
  paint.setShader(shader);
  // The paint keeps its own reference to the shader, so the creation reference is dropped at once.
  shader->unref();
  // Four strips one pixel thick: the top row, the bottom row at y + h - 1, the left column and the
  // right column at x + w - 1. The corners are painted twice.
  DrawIntRectWithPaint(x, y, x + w, y + 1, paint);
  DrawIntRectWithPaint(x, y + h - 1, x + w, y + h, paint);
  DrawIntRectWithPaint(x, y, x + 1, y + h, paint);
  DrawIntRectWithPaint(x + w - 1, y, x + w, y + h, paint);
}

void Canvas::DrawBitmapInt(const SkBitmap& bitmap, int x, int y) {
  drawBitmap(bitmap, SkIntToScalar(x), SkIntToScalar(y));
}

void Canvas::DrawBitmapRectToRect(const SkBitmap& bitmap, int src_x, int src_y, int src_w,
                                  int src_h, int dest_x, int dest_y, int dest_w, int dest_h,
                                  bool filter) {
  SkPaint paint;
  DrawBitmapRectToRectWithPaint(bitmap, src_x, src_y, src_w, src_h, dest_x, dest_y, dest_w,
                                dest_h, filter, paint);
}

void Canvas::DrawBitmapRectToRectWithPaint(const SkBitmap& bitmap, int src_x, int src_y,
                                           int src_w, int src_h, int dest_x, int dest_y,
                                           int dest_w, int dest_h, bool filter,
                                           const SkPaint& paint) {
  // This check comes first, so the scale factors below never divide by zero.
  if (src_w <= 0 || src_h <= 0 || dest_w <= 0 || dest_h <= 0) {
    NOTREACHED() << "Attempting to draw bitmap to/from an empty rect!";
    return;
  }
  // A destination outside the clip returns before any shader is made.
  if (!RectIntersectsClip(dest_x, dest_y, dest_w, dest_h)) return;

  SkRect dest_rect;
  dest_rect.iset(dest_x, dest_y, dest_x + dest_w, dest_y + dest_h);
  if (src_w == dest_w && src_h == dest_h) {
    // Same size: the kit copies the pixels without any scaling.
    SkIRect src_rect = SkIRect::MakeLTRB(src_x, src_y, src_x + src_w, src_y + src_h);
    drawBitmapRect(bitmap, &src_rect, dest_rect, &paint);
    return;
  }

  SkShader* shader = SkShader::CreateBitmapShader(bitmap, SkShader::kRepeat_TileMode,
                                                  SkShader::kRepeat_TileMode);
  SkMatrix shader_scale;
  // The matrix moves the source point (src_x, src_y) to the origin, scales, and then moves to
  // (dest_x, dest_y). For a 2×2 source drawn into 4×4 at (4, 4), the scale is 2, so source pixel
  // (1, 0) covers x 6 to 8 at y 4.
  shader_scale.setScale(static_cast<float>(dest_w) / src_w, static_cast<float>(dest_h) / src_h);
  shader_scale.preTranslate(SkIntToScalar(-src_x), SkIntToScalar(-src_y));
  shader_scale.postTranslate(SkIntToScalar(dest_x), SkIntToScalar(dest_y));
  shader->setLocalMatrix(shader_scale);

  SkPaint p(paint);
  // `filter` matters only on this scaling path; the same-size copy above ignores it.
  p.setFilterBitmap(filter);
  p.setShader(shader);
  shader->unref();
  // Only dest_rect is filled, so the repeating shader never shows outside it.
  drawRect(dest_rect, p);
}

void Canvas::TileImageInt(const SkBitmap& bitmap, int x, int y, int w, int h) {
  TileImageIntFrom(bitmap, 0, 0, x, y, w, h);
}

void Canvas::TileImageIntFrom(const SkBitmap& bitmap, int src_x, int src_y, int dest_x,
                              int dest_y, int w, int h) {
  if (!RectIntersectsClip(dest_x, dest_y, w, h)) return;

  SkPaint paint;
  SkShader* shader = SkShader::CreateBitmapShader(bitmap, SkShader::kRepeat_TileMode,
                                                  SkShader::kRepeat_TileMode);
  paint.setShader(shader);
  paint.setXfermodeMode(SkXfermode::kSrcOver_Mode);
  shader->unref();

  save();
  // Translating by dest minus src puts the bitmap's point (src_x, src_y) on (dest_x, dest_y). For
  // src (1, 1) and dest (10, 10), the shift is (9, 9).
  translate(SkIntToScalar(dest_x - src_x), SkIntToScalar(dest_y - src_y));
  // The clip is set in the translated space at the source position, which is the destination
  // rectangle on the device: 1 to 4 becomes 10 to 13.
  ClipRectInt(src_x, src_y, w, h);
  drawPaint(paint);
  // restore undoes both the translate and the clip, so the caller's state is unchanged.
  restore();
}

void Canvas::DrawStringInt(const std::u16string& text, const Font& font, SkColor color, int x,
                           int y, int w, int h) {
  DrawStringWithFlags(text, font, color, x, y, w, h, l10n_util::GetDefaultTextAlignment());
}

void Canvas::DrawStringInRect(const std::u16string& text, const Font& font, SkColor color,
                              const gfx::Rect& display_rect) {
  DrawStringInt(text, font, color, display_rect.x(), display_rect.y(), display_rect.width(),
                display_rect.height());
}

void Canvas::DrawStringWithFlags(const std::u16string& text, const Font& font, SkColor color,
                                 int x, int y, int w, int h, int flags) {
  DrawStringWithHFONT(text, font.hfont(), color, x, y, w, h, flags);
}

void Canvas::DrawStringWithHFONT(const std::u16string& text, HFONT font, SkColor color, int x,
                                 int y, int w, int h, int flags) {
  if (!RectIntersectsClip(x, y, w, h)) return;
  HDC dc = BeginPlatformPaint();
  // A canvas without a device gets no DC, so nothing is drawn.
  if (!dc) return;

  RECT text_bounds = {x, y, x + w, y + h};
  // TRANSPARENT stops GDI from filling the glyph cells with the DC's background colour.
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = SelectObject(dc, font);
  // GDI takes only RGB, so the colour's alpha is dropped.
  SetTextColor(dc, RGB(SkColorGetR(color), SkColorGetG(color), SkColorGetB(color)));
  // The memory DC has no transform, so the rectangle is shifted here by the translation alone.
  static_cast<skia::BitmapPlatformDevice&>(getTopPlatformDevice())
      .OffsetRectByTranslation(&text_bounds);
  DoDrawText(dc, text, &text_bounds, ComputeFormatFlags(flags));
  EndPlatformPaint();
  SelectObject(dc, old_font);
  // This receives the untranslated rectangle, and on this 16-bit device it does nothing.
  getTopPlatformDevice().MakeOpaque(x, y, w, h);
}

void Canvas::SizeStringInt(const std::u16string& text, const Font& font, int* width,
                           int* height, int flags) {
  // Measurement uses the screen DC with the font selected, so no canvas or device is needed.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old_font = SelectObject(dc, font.hfont());
  // A width of 0 would wrap every character; 1 lets DrawTextW find the width.
  RECT bounds = {0, 0, *width == 0 && !text.empty() ? 1 : *width, *height};
  // DT_CALCRECT makes DrawTextW draw nothing and only resize `bounds` to fit the text.
  DoDrawText(dc, text, &bounds, ComputeFormatFlags(flags) | DT_CALCRECT);
  SelectObject(dc, old_font);
  ReleaseDC(nullptr, dc);
  *width = bounds.right;
  *height = bounds.bottom;
}

int Canvas::ComputeFormatFlags(int flags) {
  int f = 0;
  // When none of the three horizontal alignments is set, the locale's default alignment is added
  // before the checks below.
  if (!(flags & (TEXT_ALIGN_CENTER | TEXT_ALIGN_RIGHT | TEXT_ALIGN_LEFT))) {
    flags |= l10n_util::GetDefaultTextAlignment();
  }
  if (flags & MULTI_LINE) {
    f |= DT_WORDBREAK;
    if (flags & CHARACTER_BREAK) f |= DT_EDITCONTROL;
  } else {
    f |= DT_SINGLELINE | DT_VCENTER;
    if (!(flags & NO_ELLIPSIS)) f |= DT_END_ELLIPSIS;
  }
  if (!(flags & SHOW_PREFIX)) f |= DT_NOPREFIX;

  // Vertical alignment overrides what the line mode set. Top clears DT_VCENTER, bottom swaps it
  // for DT_BOTTOM, and anything else gets DT_VCENTER. So MULTI_LINE alone gives DT_WORDBREAK |
  // DT_VCENTER | DT_NOPREFIX.
  if (flags & TEXT_VALIGN_TOP) {
    f &= ~DT_VCENTER;
  } else if (flags & TEXT_VALIGN_BOTTOM) {
    f &= ~DT_VCENTER;
    f |= DT_BOTTOM;
  } else {
    f |= DT_VCENTER;
  }

  // Centre wins over right when both are set. Left adds nothing, because DT_LEFT is 0.
  if (flags & TEXT_ALIGN_CENTER) {
    f |= DT_CENTER;
  } else if (flags & TEXT_ALIGN_RIGHT) {
    f |= DT_RIGHT;
  }

  if (flags & FORCE_RTL_DIRECTIONALITY) f |= DT_RTLREADING;
  return f;
}

}  // namespace gfx
