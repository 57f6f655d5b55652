// ImageView: one bitmap inside a view, placed by a horizontal and a vertical
// alignment, optionally drawn at a fixed size or stretched over the view.
// UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_IMAGE_VIEW_H_
#define WUZO_VIEWS_CONTROLS_IMAGE_VIEW_H_

#include <string>

#include "gfx_kit/sk_bitmap.h"
#include "views/view.h"

namespace views {

class ImageView : public View {
 public:
  // Both axes: LEADING is left or top, FILL stretches over the view.
  enum Alignment { LEADING = 0, CENTER = 1, TRAILING = 2, FILL = 3 };

  ImageView();
  ~ImageView() override;

  // Keeps a copy (sharing the pixels) and repaints.
  void SetImage(const SkBitmap& image);
  const SkBitmap& GetImage() const { return image_; }
  // Draws the image scaled (filtered) to `size` whenever it differs.
  void SetImageSize(const gfx::Size& size);
  // True with the size when one was set.
  bool GetImageSize(gfx::Size* size) const;
  void SetHorizontalAlignment(Alignment alignment);
  Alignment GetHorizontalAlignment() const { return horiz_alignment_; }
  void SetVerticalAlignment(Alignment alignment);
  Alignment GetVerticalAlignment() const { return vert_alignment_; }
  void SetTooltipText(const std::u16string& text) { tooltip_text_ = text; }
  std::u16string GetTooltipText() const { return tooltip_text_; }

  // Where an image of `width` x `height` starts in this view.
  gfx::Point ComputeImageOrigin(int width, int height) const;

  // View:
  gfx::Size GetPreferredSize() override;
  void Paint(gfx::Canvas* canvas) override;
  bool GetTooltipText(int x, int y, std::u16string* tooltip) override;
  bool GetAccessibleName(std::u16string* name) override;
  bool GetAccessibleRole(int* role) override;

 private:
  bool image_size_set_ = false;
  gfx::Size image_size_;
  SkBitmap image_;
  Alignment horiz_alignment_ = CENTER;
  Alignment vert_alignment_ = CENTER;
  std::u16string tooltip_text_;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_IMAGE_VIEW_H_
