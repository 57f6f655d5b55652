// SliderView: a horizontal slider over a three-part track drawn from theme
// images, with a dragger the pen drags. Its value is a whole number of steps
// above the minimum, from the minimum to the maximum inclusive; the
// listener hears every change during a drag.
//
// UI thread only.
#ifndef WUZO_LAYOUT_SLIDER_VIEW_H_
#define WUZO_LAYOUT_SLIDER_VIEW_H_

#include "base/gfx/point.h"
#include "base/gfx/rect.h"
#include "gfx_kit/sk_bitmap.h"
#include "views/view.h"

namespace layout {

class SliderListener {
 public:
  virtual void OnValueChanged(double value) = 0;

 protected:
  virtual ~SliderListener() = default;
};

class SliderView : public views::View {
 public:
  // `listener` (not owned) may be null.
  explicit SliderView(SliderListener* listener);

  // Sets the range and the value and puts the dragger at the value (at the
  // next paint). Refuses (false, nothing changed) a step that is not
  // positive or a maximum not above the minimum. Neither repaints nor tells
  // the listener.
  bool SetRange(double minimum, double maximum, double step, double value, int track_height);

  // The value the dragger was last dragged to, or SetRange's.
  double value() const { return value_; }
  const gfx::Rect& dragger_rect() const { return dragger_; }

  // View:
  void Paint(gfx::Canvas* canvas) override;
  bool OnMousePressed(const views::MouseEvent& event) override;
  bool OnMouseDragged(const views::MouseEvent& event) override;
  void OnMouseReleased(const views::MouseEvent& event, bool canceled) override;

 private:
  // The number of steps in the range, and the width of one step's cell
  // (the view holds steps + 1 cells); 0 when the range is empty.
  double Steps() const;
  double CellWidth() const;

  double minimum_ = 0;
  double maximum_ = 0;
  double step_ = 0.1;
  SliderListener* listener_;
  double value_ = 0;
  // Empty until the next paint places it from the value.
  gfx::Rect dragger_;
  gfx::Point last_point_;
  SkBitmap dragger_image_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_SLIDER_VIEW_H_
