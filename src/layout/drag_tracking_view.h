// DragTrackingView: a view that decides whether a press and its release
// were a tap. It keeps the points of the gesture (in root-view coordinates)
// and calls OnClick for a left-button release that stays within 15 pixels of
// the gesture's mean point, ends less than 6 pixels above or below where it
// started, and comes while no scrolling ancestor has scrolled under the pen
// (the root view's scrolling mark). Lists, tab bars and row views derive from
// it and paint a pressed highlight from pressed().
//
// UI thread only; the press timer runs on the UI message loop and is
// stopped when the view is destroyed.
#ifndef WUZO_LAYOUT_DRAG_TRACKING_VIEW_H_
#define WUZO_LAYOUT_DRAG_TRACKING_VIEW_H_

#include <cstdint>
#include <vector>

#include "base/gfx/point.h"
#include "base/timer.h"
#include "views/view.h"

namespace layout {

class DragTrackingView : public views::View {
 public:
  // How long a press lasts before a delayed highlight is shown.
  static constexpr int64_t kPressHighlightDelayUs = 500000;

  DragTrackingView();
  ~DragTrackingView() override;

  // Where the last press was, in this view's coordinates.
  gfx::Point GetPressPoint() const { return press_point_; }

  // A tap; `event` is the release, in this view's coordinates.
  virtual void OnClick(const views::MouseEvent& event);

  // View:
  bool OnMousePressed(const views::MouseEvent& event) override;
  bool OnMouseDragged(const views::MouseEvent& event) override;
  void OnMouseReleased(const views::MouseEvent& event, bool canceled) override;

 protected:
  // From a press until the first drag or the release.
  bool pressed() const { return pressed_; }

  // Options a subclass sets in its constructor; all off by default.
  // A release sooner than this after the previous release is no tap (ms).
  int32_t min_tap_interval_ = 0;
  // A press that lasts repaints the view once, so that a pressed highlight
  // painted from pressed() shows only for presses that are not scrolls.
  bool delayed_highlight_ = false;
  bool focus_on_press_ = false;

 private:
  void AddSample(const views::MouseEvent& event);
  // Ends the pressed state, repainting when the highlight was shown.
  void ClearPressed();
  void OnPressTimer();
  bool IsTap(const views::MouseEvent& event);

  bool pressed_ = false;
  // The delayed repaint came while pressed: the highlight is on screen.
  bool pressed_shown_ = false;
  gfx::Point press_point_;
  uint32_t last_release_tick_ = 0;
  std::vector<gfx::Point> samples_;
  base::OneShotTimer<DragTrackingView> press_timer_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_DRAG_TRACKING_VIEW_H_
