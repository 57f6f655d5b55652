/*
 * Looks themed images up by UTF-8 name, copies a found bitmap out, and draws one scaled over a
 * rectangle.
 */
#include "layout/themed_image.h"

#include "app/gfx/canvas.h"
#include "app/themed_images.h"
#include "base/gfx/rect.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"

namespace layout {

bool GetThemedImage(const std::string& name, SkBitmap* image) {
  SkBitmap* found = app::GetThemedImageNamed(UTF8ToWide(name));
  if (!found) return false;
  *image = *found;
  return true;
}

void DrawThemedImageStretched(gfx::Canvas* canvas, const std::string& name, const gfx::Rect& rect) {
  SkBitmap image;
  // Empty images are skipped, since their source rectangle would have no area.
  if (!GetThemedImage(name, &image) || image.width() <= 0 || image.height() <= 0) return;
  canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), rect.x(), rect.y(),
                               rect.width(), rect.height(), false);
}

}  // namespace layout
