// LoadingView: a spinning image that shows that something is under way. It
// draws the themed image "dynamic" turned by 45 degrees more at every paint,
// and repaints itself every 500 ms while it is visible (from construction
// on), so the image makes a full turn in 4 seconds. Layout element
// "loadingview". UI thread only; the thread must run a message loop.
#ifndef WUZO_LAYOUT_LOADING_VIEW_H_
#define WUZO_LAYOUT_LOADING_VIEW_H_

#include "base/timer.h"
#include "views/view.h"

namespace layout {

class LoadingView : public views::View {
 public:
  static constexpr int kTickMs = 500;
  static constexpr int kStepDegrees = 45;

  // Starts the repaint timer.
  LoadingView();
  ~LoadingView() override;

  // The angle of the next paint, in degrees (0 to 315).
  int angle() const { return angle_; }
  bool IsTicking() const { return timer_.IsRunning(); }

  // views::View:
  // ScaleForScreen(48) both ways.
  gfx::Size GetPreferredSize() override;
  // The view's border and background, then the image turned by the current
  // angle about its centre, placed at the view's centre; then the angle
  // moves on. Without the image only the border and background are drawn
  // and the angle stays.
  void Paint(gfx::Canvas* canvas) override;
  // Shown: the timer starts again; hidden: it stops. Only for a change that
  // starts at this view.
  void VisibilityChanged(views::View* starting_from, bool is_visible) override;

 private:
  void StartTicking();
  void Tick() { SchedulePaint(); }

  int angle_ = 0;
  base::RepeatingTimer<LoadingView> timer_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_LOADING_VIEW_H_
