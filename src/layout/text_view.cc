/*
 * Measures the shared StyledText in a default font for a given width, and paints it from the
 * view's top-left corner across the view's width.
 */
#include "layout/text_view.h"

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"

namespace layout {

int TextView::GetHeightForWidth(int width) {
  if (!text_) return 10;
  int height = 0;
  text_->CalculateSize(gfx::Font(), &width, &height);
  return height;
}

void TextView::Paint(gfx::Canvas* canvas) {
  if (text_) text_->Paint(canvas, gfx::Font(), 0, 0, width());
}

}  // namespace layout
