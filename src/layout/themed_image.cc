#include "layout/themed_image.h"

#include "app/gfx/canvas.h"
#include "base/gfx/rect.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "client/zip_theme_provider.h"
#include "gfx_kit/sk_bitmap.h"

namespace layout {

namespace {

ThemedImageSource g_source = nullptr;

}  // namespace

bool GetThemedImage(const std::string& name, SkBitmap* image) {
  std::u16string wide_name = UTF8ToWide(name);
  SkBitmap* found = g_source ? g_source(wide_name)
                             : Profile::GetInstance()->GetThemeProvider()->GetBitmapNamed(wide_name);
  if (!found) return false;
  *image = *found;
  return true;
}

void DrawThemedImageStretched(gfx::Canvas* canvas, const std::string& name, const gfx::Rect& rect) {
  SkBitmap image;
  if (!GetThemedImage(name, &image) || image.width() <= 0 || image.height() <= 0) return;
  canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), rect.x(), rect.y(),
                               rect.width(), rect.height(), false);
}

void SetThemedImageSource(ThemedImageSource source) { g_source = source; }

}  // namespace layout
