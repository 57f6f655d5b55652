// Decoding image files on disk (pictures of the chat screen) into bitmaps.
#ifndef WUZO_LAYOUT_LOAD_BITMAP_H_
#define WUZO_LAYOUT_LOAD_BITMAP_H_

#include <string>

class SkBitmap;

namespace layout {

// Decodes the PNG, JPEG or GIF file at the platform path `path` (format
// taken from the data) into a 32-bit ARGB `*bitmap`. False, with `*bitmap`
// untouched, when the file cannot be read or decoded.
bool LoadBitmapFromFile(const std::u16string& path, SkBitmap* bitmap);

}  // namespace layout

#endif  // WUZO_LAYOUT_LOAD_BITMAP_H_
