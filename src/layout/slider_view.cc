/*
 * Keeps a value between minimum_ and maximum_ and divides the view's width into Steps() + 1 equal
 * cells, with the dragger one cell wide. SetRange stores the range and empties dragger_, and the
 * next Paint places the dragger from the value. Drags then move dragger_ in pixels and derive the
 * value from its centre, and a release runs the drag handling once more. Until a paint places the
 * dragger, dragger_ is empty and every press is refused.
 */
#include "layout/slider_view.h"

#include <algorithm>
#include <cmath>

#include "app/gfx/canvas.h"
#include "layout/themed_image.h"

namespace layout {

SliderView::SliderView(SliderListener* listener) : listener_(listener) {
  // The dragger image is fetched once. Without it Paint still places dragger_ and draws the track,
  // so dragging works with nothing drawn for the dragger.
  GetThemedImage("dragger", &dragger_image_);
}

bool SliderView::SetRange(double minimum, double maximum, double step, double value,
                          int /*track_height*/) {
  // The negated comparisons also refuse NaN for step, minimum or maximum. For example (0, 10, 0)
  // is refused for its zero step and leaves all fields unchanged.
  if (!(step > 0) || !(maximum > minimum) || !std::isfinite(minimum) || !std::isfinite(maximum) ||
      !std::isfinite(step)) {
    return false;
  }
  minimum_ = minimum;
  maximum_ = maximum;
  step_ = step;
  value_ = value;
  // The next paint puts the dragger where the value is.
  dragger_ = gfx::Rect();
  return true;
}

double SliderView::Steps() const {
  // The defaults (0..0) give 0. The range 0..10 in steps of 1 gives 10.
  if (!(step_ > 0) || !(maximum_ > minimum_)) return 0;
  return (maximum_ - minimum_) / step_;
}

double SliderView::CellWidth() const {
  double steps = Steps();
  // 240 pixels over 0..10 in steps of 1 gives 240 / 11, about 21.8 per cell.
  return steps > 0 ? width() / (steps + 1) : 0;
}

void SliderView::Paint(gfx::Canvas* canvas) {
  const int W = width(), H = height();
  const double cell = CellWidth();
  // The track is inset by half a cell on each side, truncated: about 10 pixels for 21.8.
  const int pad = static_cast<int>(cell * 0.5);
  SkBitmap left, right, middle;
  int left_width = 0, right_width = 0;
  if (GetThemedImage("dragger_bg_left", &left)) {
    canvas->DrawBitmapInt(left, pad, (H - left.height()) / 2);
    left_width = left.width();
  }
  if (GetThemedImage("dragger_bg_right", &right)) {
    canvas->DrawBitmapInt(right, W - right.width() - pad, (H - right.height()) / 2);
    right_width = right.width();
  }
  if (GetThemedImage("dragger_bg_middle", &middle)) {
    // The middle piece is stretched to fill exactly the space between the two end pieces.
    canvas->DrawBitmapRectToRect(middle, 0, 0, middle.width(), middle.height(), pad + left_width,
                                 (H - middle.height()) / 2,
                                 W - 2 * pad - left_width - right_width, middle.height(), false);
  }
  if (dragger_.IsEmpty() && cell > 0) {
    // The dragger's x is the value's step count times the cell width, truncated. Value 10 on 0..10
    // at width 240 gives 10 × 21.82 = 218.2, so x 218, width 21 and the full height.
    dragger_ = gfx::Rect(static_cast<int>(((value_ - minimum_) / step_) * cell), 0,
                         static_cast<int>(cell), H);
  }
  if (dragger_image_.empty() || dragger_image_.width() <= 0 || dragger_image_.height() <= 0)
    return;
  // An image that fits the cell is drawn at its own size and centred. Otherwise it is scaled by
  // the smaller of the two ratios, which keeps its aspect, and centred.
  if (dragger_.width() >= dragger_image_.width() && dragger_.height() >= dragger_image_.height()) {
    gfx::Point centre = dragger_.CenterPoint();
    canvas->DrawBitmapInt(dragger_image_, centre.x() - dragger_image_.width() / 2,
                          centre.y() - dragger_image_.height() / 2);
    return;
  }
  double s = std::min(static_cast<double>(dragger_.width()) / dragger_image_.width(),
                      static_cast<double>(dragger_.height()) / dragger_image_.height());
  int w = static_cast<int>(dragger_image_.width() * s);
  int h = static_cast<int>(dragger_image_.height() * s);
  canvas->DrawBitmapRectToRect(dragger_image_, 0, 0, dragger_image_.width(),
                               dragger_image_.height(), dragger_.x() + (dragger_.width() - w) / 2,
                               dragger_.y() + (dragger_.height() - h) / 2, w, h, true);
}

bool SliderView::OnMousePressed(const views::MouseEvent& event) {
  // Only a press inside the dragger is taken. last_point_ anchors the relative moves that follow.
  if (!dragger_.Contains(event.x(), event.y())) return false;
  last_point_ = event.location();
  return true;
}

bool SliderView::OnMouseDragged(const views::MouseEvent& event) {
  int x = dragger_.x() + event.x() - last_point_.x();
  // Moves by the pen's movement since the last event and keeps the whole dragger inside the view:
  // 0 to 240 - 21 = 219.
  x = std::max(0, std::min(x, width() - dragger_.width()));
  dragger_.set_x(x);
  last_point_ = event.location();
  const double cell = CellWidth();
  SchedulePaint();
  // Without a usable range the dragger still moves, but no value is derived.
  if (cell <= 0) return true;
  // The step whose cell the dragger's centre is nearest; the rightmost
  // position reaches the maximum.
  double centre = dragger_.x() + dragger_.width() / 2;
  double steps = Steps();
  double index = std::round((centre - cell / 2) / cell);
  // The epsilon keeps a step count that comes out a hair under a whole number from losing the last
  // step. At x 219 the centre is 229, (229 - 10.9) / 21.8 is about 9.99, which rounds to 10, the
  // maximum.
  index = std::max(0.0, std::min(index, std::floor(steps + 1e-9)));
  double value = minimum_ + index * step_;
  // Only a changed value is reported, and only when a listener was given.
  if (value != value_) {
    value_ = value;
    if (listener_) listener_->OnValueChanged(value);
  }
  return true;
}

void SliderView::OnMouseReleased(const views::MouseEvent& event, bool /*canceled*/) {
  // The release acts as one last drag, so a press followed directly by a release at another point
  // moves the dragger and reports the new value. canceled is ignored.
  OnMouseDragged(event);
}

}  // namespace layout
