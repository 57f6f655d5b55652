// ImageButton: a state button drawn from one bitmap per state, blending the
// normal and hot images while the hover animation runs, over an optional
// masked background image. UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_BUTTON_IMAGE_BUTTON_H_
#define WUZO_VIEWS_CONTROLS_BUTTON_IMAGE_BUTTON_H_

#include "gfx_kit/sk_bitmap.h"
#include "views/controls/button/state_button.h"

namespace views {

class ImageButton : public StateButton {
 public:
  // Both axes: LEADING is left or top, FILL stretches over the view.
  enum Alignment { LEADING = 0, CENTER = 1, TRAILING = 2, FILL = 3 };

  explicit ImageButton(ButtonListener* listener);
  ~ImageButton() override;

  // Keeps a copy for `state`; null clears that state's image.
  void SetImage(ButtonState state, const SkBitmap* image);
  // `color` under `image`, cut out by `mask`'s alpha; cleared unless both
  // bitmaps are given.
  void SetBackground(SkColor color, const SkBitmap* image, const SkBitmap* mask);
  using View::SetBackground;
  void SetImageAlignment(Alignment horizontal, Alignment vertical);

  virtual SkBitmap GetImageToPaint();

  // View:
  gfx::Size GetPreferredSize() override;
  void Paint(gfx::Canvas* canvas) override;

 private:
  SkBitmap images_[4];
  SkBitmap background_image_;
  Alignment h_alignment_ = LEADING;
  Alignment v_alignment_ = LEADING;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_BUTTON_IMAGE_BUTTON_H_
