#include "layout/drag_tracking_view.h"

#include <cstdlib>

#include "platform/kernel/clock.h"
#include "views/widget/root_view.h"

namespace layout {

namespace {

// A tap stays within this distance of the gesture's mean point.
constexpr int64_t kTapRadiusSquared = 15 * 15;
// A tap travels less than this from its first point to its last, vertically.
constexpr int kTapMaxVerticalTravel = 6;

}  // namespace

DragTrackingView::DragTrackingView() = default;

DragTrackingView::~DragTrackingView() { press_timer_.Stop(); }

void DragTrackingView::OnClick(const views::MouseEvent& /*event*/) {}

bool DragTrackingView::OnMousePressed(const views::MouseEvent& event) {
  press_point_ = event.location();
  samples_.clear();
  AddSample(event);
  pressed_ = true;
  pressed_shown_ = false;
  if (delayed_highlight_) {
    press_timer_.Stop();
    press_timer_.Start(base::TimeDelta::FromMicroseconds(kPressHighlightDelayUs), this,
                       &DragTrackingView::OnPressTimer);
  }
  if (focus_on_press_) RequestFocus();
  return true;
}

bool DragTrackingView::OnMouseDragged(const views::MouseEvent& event) {
  AddSample(event);
  ClearPressed();
  return true;
}

void DragTrackingView::OnMouseReleased(const views::MouseEvent& event, bool canceled) {
  ClearPressed();
  AddSample(event);
  // A cancelled gesture (the pen was taken away from the view) is no tap.
  if (canceled || !event.IsOnlyLeftMouseButton()) return;
  if (IsTap(event)) OnClick(event);
}

bool DragTrackingView::IsTap(const views::MouseEvent& event) {
  views::RootView* root = GetRootView();
  if (root && root->IsScrolling()) return false;

  const uint32_t now = GetTickCount();
  const int32_t interval = static_cast<int32_t>(now - last_release_tick_);
  last_release_tick_ = now;
  if (interval < min_tap_interval_) return false;

  // Signed sums and division: a pen captured past the window's left or top
  // edge gives negative root coordinates.
  int64_t sum_x = 0;
  int64_t sum_y = 0;
  for (const gfx::Point& p : samples_) {
    sum_x += p.x();
    sum_y += p.y();
  }
  const int64_t count = static_cast<int64_t>(samples_.size());
  gfx::Point release = event.location();
  views::View::ConvertPointToView(this, root, &release);
  const int64_t dx = release.x() - sum_x / count;
  const int64_t dy = release.y() - sum_y / count;
  if (dx * dx + dy * dy > kTapRadiusSquared) return false;

  const int travel = samples_.back().y() - samples_.front().y();
  return std::abs(travel) < kTapMaxVerticalTravel;
}

void DragTrackingView::AddSample(const views::MouseEvent& event) {
  gfx::Point point = event.location();
  views::View::ConvertPointToView(this, GetRootView(), &point);
  samples_.push_back(point);
}

void DragTrackingView::ClearPressed() {
  pressed_ = false;
  if (pressed_shown_) {
    pressed_shown_ = false;
    SchedulePaint();
  }
}

void DragTrackingView::OnPressTimer() {
  if (pressed_) pressed_shown_ = true;
  SchedulePaint();
}

}  // namespace layout
