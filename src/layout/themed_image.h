// Themed images by name, as layouts and widgets look them up: through the
// profile's theme provider. Tests may put a source of their own in its place.
#ifndef WUZO_LAYOUT_THEMED_IMAGE_H_
#define WUZO_LAYOUT_THEMED_IMAGE_H_

#include <string>

class SkBitmap;

namespace gfx {
class Canvas;
class Rect;
}

namespace layout {

// True with `*image` sharing the themed image `name` (UTF-8); false, with
// `*image` untouched, when the theme has no such image.
bool GetThemedImage(const std::string& name, SkBitmap* image);

// Draws the themed image `name` stretched over `rect`, unfiltered; nothing
// when the theme has no such image.
void DrawThemedImageStretched(gfx::Canvas* canvas, const std::string& name, const gfx::Rect& rect);

// Answers a UTF-16 name with an image the source keeps, or null.
typedef SkBitmap* (*ThemedImageSource)(const std::u16string& name);
// Replaces the profile's theme provider as the source; null restores it.
// For tests; UI thread only.
void SetThemedImageSource(ThemedImageSource source);

}  // namespace layout

#endif  // WUZO_LAYOUT_THEMED_IMAGE_H_
