/*
 * Draws the image for the button's state, aligned on each axis, over an optional background placed
 * at the image's position, and then the focus border. While the hover animation runs and a hot
 * image exists, the painted image blends the normal and hot images at the animation's current
 * value. A state without an image shows the normal image.
 */
#include "views/controls/button/image_button.h"

#include "app/gfx/canvas.h"
#include "app/gfx/skbitmap_operations.h"

namespace views {

namespace {

// The size an image button prefers without a normal image.
const int kDefaultWidth = 16;
const int kDefaultHeight = 14;

// LEADING and FILL start at 0. Example: size 30 and length 20 give 5 for CENTER and 10 for
// TRAILING; an image longer than the view gives a negative start.
int AlignedStart(int alignment, int size, int length) {
  if (alignment == ImageButton::CENTER) return (size - length) / 2;
  if (alignment == ImageButton::TRAILING) return size - length;
  return 0;
}

}  // namespace

ImageButton::ImageButton(ButtonListener* listener) : StateButton(listener) {}

ImageButton::~ImageButton() = default;

void ImageButton::SetImage(ButtonState state, const SkBitmap* image) {
  // images_ is indexed by the state value, 0 to 3.
  images_[state] = image ? *image : SkBitmap();
}

void ImageButton::SetBackground(SkColor color, const SkBitmap* image, const SkBitmap* mask) {
  if (image && mask) {
    background_image_ = SkBitmapOperations::CreateMaskedBitmap(color, *image, *mask);
  } else {
    background_image_ = SkBitmap();
  }
}

void ImageButton::SetImageAlignment(Alignment horizontal, Alignment vertical) {
  h_alignment_ = horizontal;
  v_alignment_ = vertical;
  SchedulePaintAll();
}

SkBitmap ImageButton::GetImageToPaint() {
  SkBitmap image;
  // The blend depends only on the animation running, not on the current state.
  if (!images_[STATE_HOT].empty() && hover_animation_->IsAnimating()) {
    image = SkBitmapOperations::CreateBlendedBitmap(images_[STATE_NORMAL], images_[STATE_HOT],
                                                    hover_animation_->GetCurrentValue());
  } else {
    image = images_[state_];
  }
  // An empty image falls back to the normal one, which may itself be empty.
  return image.empty() ? images_[STATE_NORMAL] : image;
}

gfx::Size ImageButton::GetPreferredSize() {
  const SkBitmap& normal = images_[STATE_NORMAL];
  if (!normal.empty()) return gfx::Size(normal.width(), normal.height());
  return gfx::Size(kDefaultWidth, kDefaultHeight);
}

void ImageButton::Paint(gfx::Canvas* canvas) {
  View::Paint(canvas);
  SkBitmap image = GetImageToPaint();
  if (!image.empty()) {
    int x = AlignedStart(h_alignment_, width(), image.width());
    int y = AlignedStart(v_alignment_, height(), image.height());
    // The background keeps its own size, drawn from the image's top-left corner.
    if (!background_image_.empty()) canvas->DrawBitmapInt(background_image_, x, y);
    // FILL stretches along that axis over the whole view, starting at 0.
    int w = h_alignment_ == FILL ? width() : image.width();
    int h = v_alignment_ == FILL ? height() : image.height();
    canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), x, y, w, h, false);
  }
  PaintFocusBorder(canvas);
}

}  // namespace views
