// Themed images by name, as layouts and widgets look them up: from the
// themed image source of app/themed_images.h, by UTF-8 name.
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

}  // namespace layout

#endif  // WUZO_LAYOUT_THEMED_IMAGE_H_
