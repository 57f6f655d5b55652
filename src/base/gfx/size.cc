/*
 * Stores width and height, replacing a negative value with 0 after failing a debug check; the
 * constructor goes through the same setters.
 */
#include "base/gfx/size.h"

#include "base/logging.h"

namespace gfx {

Size::Size(int width, int height) { SetSize(width, height); }

void Size::set_width(int width) {
  if (width < 0) {
    DCHECK(false);
    width = 0;
  }
  width_ = width;
}

void Size::set_height(int height) {
  if (height < 0) {
    DCHECK(false);
    height = 0;
  }
  height_ = height;
}

}  // namespace gfx
