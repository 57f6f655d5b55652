/*
 * ImageView paints one bitmap, placed on each axis by its own alignment. The image is scaled when
 * a fixed size differs from the bitmap's, and stretched when either alignment is FILL.
 * ComputeImageOrigin turns the two alignments and the insets into a start point, and both Paint
 * and the alignment setters depend on it. GetPreferredSize uses the fixed size if one was set,
 * else the bitmap size, plus the insets. The tooltip text also serves as the accessible name.
 */
#include "views/controls/image_view.h"

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_paint.h"

namespace views {

namespace {

// This is the value GetAccessibleRole reports.
const int kRoleGraphic = 4;

// The start of a `length`-long image along an axis of `size`, with the
// insets `lead` and `trail`; centring ignores the insets.
int AlignedStart(ImageView::Alignment alignment, int size, int lead, int trail, int length) {
  switch (alignment) {
    case ImageView::LEADING:
      return lead;
    case ImageView::CENTER:
      // Example: an image 10 wide in a view 100 wide starts at (100 - 10) / 2 = 45, whatever the
      // insets.
      return (size - length) / 2;
    case ImageView::TRAILING:
      // The image can start below zero when it is longer than the space inside the insets.
      return size - trail - length;
    case ImageView::FILL:
      return 0;
  }
  // This return is reached only by a value outside the enum.
  return 0;
}

}  // namespace

ImageView::ImageView() = default;

ImageView::~ImageView() = default;

void ImageView::SetImage(const SkBitmap& image) {
  image_ = image;
  SchedulePaintAll();
}

void ImageView::SetImageSize(const gfx::Size& size) {
  image_size_set_ = true;
  image_size_ = size;
}

bool ImageView::GetImageSize(gfx::Size* size) const {
  // When no size was set, *size is left untouched and the result is false.
  if (image_size_set_) *size = image_size_;
  return image_size_set_;
}

void ImageView::SetHorizontalAlignment(Alignment alignment) {
  // Setting the same alignment again returns early and schedules no repaint.
  if (alignment == horiz_alignment_) return;
  horiz_alignment_ = alignment;
  SchedulePaintAll();
}

void ImageView::SetVerticalAlignment(Alignment alignment) {
  if (alignment == vert_alignment_) return;
  vert_alignment_ = alignment;
  SchedulePaintAll();
}

gfx::Point ImageView::ComputeImageOrigin(int w, int h) const {
  gfx::Insets insets = GetInsets();
  return gfx::Point(AlignedStart(horiz_alignment_, width(), insets.left(), insets.right(), w),
                    AlignedStart(vert_alignment_, height(), insets.top(), insets.bottom(), h));
}

gfx::Size ImageView::GetPreferredSize() {
  gfx::Insets insets = GetInsets();
  // A fixed size replaces the bitmap size entirely, even when the fixed size is smaller.
  gfx::Size size = image_size_set_ ? image_size_ : gfx::Size(image_.width(), image_.height());
  return gfx::Size(size.width() + insets.width(), size.height() + insets.height());
}

void ImageView::Paint(gfx::Canvas* canvas) {
  // The base painting runs first, so the image lands on top of whatever it draws.
  View::Paint(canvas);
  // A bitmap with zero width or height draws nothing, including in the fixed-size path.
  if (image_.width() == 0 || image_.height() == 0) return;
  SkPaint filter;
  filter.setFilterBitmap(true);
  // A fixed size equal to the bitmap size skips scaling and falls through to the normal path
  // below.
  if (image_size_set_ &&
      (image_size_.width() != image_.width() || image_size_.height() != image_.height())) {
    gfx::Point origin = ComputeImageOrigin(image_size_.width(), image_size_.height());
    canvas->DrawBitmapRectToRectWithPaint(image_, 0, 0, image_.width(), image_.height(),
                                          origin.x(), origin.y(), image_size_.width(),
                                          image_size_.height(), true, filter);
    return;
  }
  gfx::Point origin = ComputeImageOrigin(image_.width(), image_.height());
  // With neither axis set to FILL, the bitmap is drawn at natural size and is not filtered.
  if (horiz_alignment_ != FILL && vert_alignment_ != FILL) {
    canvas->DrawBitmapInt(image_, origin.x(), origin.y());
  } else {
    // The target is the full view size, measured from the origin. Example: FILL across with CENTER
    // down in a 100 by 60 view puts the origin at (0, 26), so only a 100 by 34 band is visible.
    canvas->DrawBitmapRectToRectWithPaint(image_, 0, 0, image_.width(), image_.height(),
                                          origin.x(), origin.y(), width(), height(), true, filter);
  }
}

bool ImageView::GetTooltipText(int /*x*/, int /*y*/, std::u16string* tooltip) {
  // An empty tooltip counts as no tooltip, and *tooltip is left unchanged.
  if (tooltip_text_.empty()) return false;
  *tooltip = tooltip_text_;
  return true;
}

// The accessible name is the tooltip text, and it fails the same way when that text is empty.
bool ImageView::GetAccessibleName(std::u16string* name) { return GetTooltipText(0, 0, name); }

bool ImageView::GetAccessibleRole(int* role) {
  // A null pointer returns false without writing anything.
  if (!role) return false;
  *role = kRoleGraphic;
  return true;
}

}  // namespace views
