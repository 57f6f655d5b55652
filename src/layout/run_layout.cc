/*
 * Implements the font measure and the canvas drawer for styled-text runs. FontTextMeasure measures
 * on the screen's device context with its font selected, and builds its key from the font's name,
 * height and style. CanvasRunDrawer draws text in its font and scales themed images into squares.
 */
#include "layout/run_layout.h"

#include "app/gfx/canvas.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/themed_image.h"
#include "platform/windows.h"

namespace layout {

int FontTextMeasure::LineHeight() const { return font_.GetHeight(); }

int FontTextMeasure::FitCount(const char16_t* text, int count, int max_extent,
                              int* extent) const {
  SIZE size = {};
  int fit = 0;
  HDC screen_dc = GetDC(nullptr);
  HGDIOBJ old_font = SelectObject(screen_dc, font_.hfont());
  // On failure, both the fit count and the extent become 0, so callers never see partly set
  // values.
  if (!GetTextExtentExPointW(screen_dc, text, count, max_extent, &fit, nullptr, &size)) {
    fit = 0;
    size.cx = 0;
  }
  // The previous font is selected back before the screen device context is released.
  SelectObject(screen_dc, old_font);
  ReleaseDC(nullptr, screen_dc);
  *extent = size.cx;
  return fit;
}

std::string FontTextMeasure::Key() const {
  return WideToUTF8(font_.GetFontName()) + "/" + std::to_string(font_.GetHeight()) + "/" +
         std::to_string(font_.GetStyle());
}

void CanvasRunDrawer::DrawText(const std::u16string& text, SkColor color, int x, int y,
                               int width, int height) {
  canvas_->DrawStringInt(text, font_, color, x, y, width, height);
}

void CanvasRunDrawer::DrawImage(const std::u16string& name, int x, int y, int size) {
  SkBitmap image;
  // A themed image with zero width or height draws nothing, the same as a missing one.
  if (!GetThemedImage(WideToUTF8(name), &image) || image.width() <= 0 || image.height() <= 0)
    return;
  canvas_->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), x, y, size, size,
                                true);
}

}  // namespace layout
