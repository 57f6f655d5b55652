#include "layout/themed_image.h"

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

void SetThemedImageSource(ThemedImageSource source) { g_source = source; }

}  // namespace layout
