// TextButtonBorder: the nine-image frame of text buttons, one image set for
// the hot state and one for the pushed state. Insets 5, 6, 5, 6.
#ifndef WUZO_VIEWS_CONTROLS_BUTTON_TEXT_BUTTON_BORDER_H_
#define WUZO_VIEWS_CONTROLS_BUTTON_TEXT_BUTTON_BORDER_H_

#include "gfx_kit/sk_bitmap.h"
#include "views/border.h"

namespace views {

class TextButtonBorder : public Border {
 public:
  // Nine images in the order top left, top, top right, left, centre, right,
  // bottom left, bottom, bottom right.
  struct MBBImageSet {
    SkBitmap images[9];
  };

  // The built-in frames: hot 10625-10633, pushed 10634-10642.
  TextButtonBorder();
  // The first nine images form the hot set, the last nine the pushed set.
  static TextButtonBorder* TextButtonBorderWithImages(const SkBitmap images[18]);
  ~TextButtonBorder() override;

  // The pushed set when the view is a pushed state button, else the hot set.
  void Paint(const View& view, gfx::Canvas* canvas) const override;
  void GetInsets(gfx::Insets* insets) const override;

  virtual void PaintImages(const View& view, gfx::Canvas* canvas, const MBBImageSet& set) const;

 private:
  explicit TextButtonBorder(const SkBitmap images[18]);

  MBBImageSet hot_set_;
  MBBImageSet pushed_set_;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_BUTTON_TEXT_BUTTON_BORDER_H_
