/*
 * Turns the pen's global press, drag and release events into a scroll offset and a fling. Drags
 * move the offset and estimate a speed from the press. The release starts a repeating 100 ms
 * FlingStep that slows the speed by friction, springs an overscrolled offset back and stops at
 * rest or at an edge, then tells the listener where. Each move places the content through
 * LayoutContent and ScrollContent and repaints, and PaintOverChildren draws the scroll bar thumb
 * while dragging or flinging.
 */
#include "layout/draggable_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/drag_view_listener.h"
#include "layout/themed_image.h"
#include "layout/vertical_layout.h"
#include "platform/kernel/clock.h"
#include "views/screen_metrics.h"
#include "views/widget/root_view.h"

namespace layout {

namespace {

// A drag must leave the press by more than this, vertically, to scroll.
constexpr int kDragSlop = 12;
// A press that catches a fling faster than this carries its speed.
constexpr double kCarrySpeed = 0.1;
// The speed a drag gets when no tick passed since its press (px/ms).
constexpr double kInstantSpeed = 10.0;
// Per-millisecond rates. A 100 ms step keeps 1 - 0.001 * 100 = 90% of the speed, and 50 px of
// overscroll changes the speed by 50 * 100 * 0.0004 = 2 px/ms towards the edge.
constexpr double kFriction = 0.001;
constexpr double kSpring = 0.0004;
// The scroll bar's distance from the right edge.
constexpr int kScrollBarMargin = 6;

}  // namespace

// Asks for the mouse events of the views inside, which arrive as the OnGlobalMouse* calls.
DraggableView::DraggableView() { SetWantsDescendantMouse(true); }

DraggableView::~DraggableView() { fling_timer_.Stop(); }

void DraggableView::LayoutContent(int /*top*/) {}

void DraggableView::ScrollContent(int /*delta*/) {}

int DraggableView::GetMaxScrollOffset() { return std::max(GetContentHeight() - height(), 0); }

void DraggableView::StopFling() {
  fling_timer_.Stop();
  flinging_ = false;
  speed_ = 0;
  carried_speed_ = 0;
}

void DraggableView::SetRootScrolling() {
  if (views::RootView* root = GetRootView()) root->SetScrolling(true);
}

void DraggableView::Layout() {
  StopFling();
  if (GetLayoutManager()) {
    // A content that shrank below the offset shows its top again.
    if (scroll_offset_ > GetMaxScrollOffset()) scroll_offset_ = 0;
    VerticalLayout::LayoutChildren(this, -scroll_offset_);
    SchedulePaint();
  }
  for (int i = 0; i < GetChildViewCount(); ++i) GetChildViewAt(i)->Layout();
}

void DraggableView::OnGlobalMousePressed(const views::MouseEvent& event) {
  last_point_ = event.location();
  press_point_ = event.location();
  fling_timer_.Stop();
  touching_ = true;
  press_tick_ = GetTickCount();
  carried_speed_ = 0;
  const double caught = speed_;
  // Whatever speed is left from before is spent: a press that catches no
  // fast fling starts from rest, so its release cannot start a fling.
  speed_ = 0;
  // E.g. a fling still moving at 0.5 px/ms is carried, while one at 0.05 px/ms is dropped and
  // flinging cleared.
  if (flinging_ && std::abs(caught) > kCarrySpeed) {
    carried_speed_ = caught;  // flinging stays set: the release is no tap
  } else {
    flinging_ = false;
  }
}

void DraggableView::OnGlobalMouseDragged(const views::MouseEvent& event) {
  const uint32_t now = GetTickCount();
  const int x = event.x();
  const int y = event.y();
  // Until a drag has scrolled, moves within 12 px of the press, vertically, are ignored and leave
  // last_point_ at the press. The first scrolling step then covers the whole way from it: press y
  // 100 and drag y 113 add -13 to the offset.
  if (!dragging_ && std::abs(y - press_point_.y()) <= kDragSlop) return;
  // A step more sideways than vertical only moves the reference point and scrolls nothing.
  if (std::abs(y - last_point_.y()) < std::abs(x - last_point_.x())) {
    last_point_.SetPoint(x, y);
    last_move_tick_ = now;
    return;
  }
  if (!dragging_ && listener_) listener_->OnDragStarted();
  SetRootScrolling();
  dragging_ = true;
  // Scrolling a caught fling turns it into a plain drag whose release starts a new fling.
  flinging_ = false;
  const int previous_y = last_point_.y();
  scroll_offset_ += previous_y - y;
  last_point_.SetPoint(x, y);
  // The unsigned tick difference stays right across a wrap. Speed is the whole travel since the
  // press over the whole time, plus any carried fling: 60 px down in 200 ms gives 0.3 px/ms.
  const int32_t dt = static_cast<int32_t>(now - press_tick_);
  if (dt > 0) {
    speed_ = static_cast<double>(y - press_point_.y()) / dt + carried_speed_;
  } else {
    speed_ = y + carried_speed_ > press_point_.y() ? kInstantSpeed : -kInstantSpeed;
  }
  last_move_tick_ = now;
  LayoutContent(-scroll_offset_);
  ScrollContent(y - previous_y);
  SchedulePaint();
}

void DraggableView::OnGlobalMouseReleased(const views::MouseEvent& /*event*/) {
  dragging_ = false;
  touching_ = false;
  if (flinging_) {
    // The press caught a fast fling and no drag followed: the content rests
    // where it was caught, and the tap only stopped it.
    SetRootScrolling();
    StopFling();
    SchedulePaint();
    return;
  }
  // The press zeroed speed_, so it is non-zero only after a scrolling drag; a release with none
  // starts nothing.
  if (speed_ != 0) {
    flinging_ = true;
    SetRootScrolling();
  }
  if (flinging_) {
    fling_timer_.Start(base::TimeDelta::FromMicroseconds(kFlingStepUs), this,
                       &DraggableView::FlingStep);
    SchedulePaint();
  }
}

void DraggableView::FlingStep() {
  if (!flinging_ || touching_) {
    fling_timer_.Stop();
    return;
  }
  const uint32_t now = GetTickCount();
  // Time since the last drag or step, unsigned so a wrapped tick count still subtracts right. The
  // first step also counts the time from the last drag to the release.
  const double dt = static_cast<double>(static_cast<uint32_t>(now - last_move_tick_));

  const double dv = speed_ * dt * -kFriction;
  // Past 1000 ms, friction would reverse the speed; it stops it instead.
  if (std::abs(dv) > std::abs(speed_)) {
    speed_ = 0;
  } else {
    speed_ += dv;
  }
  const int max = GetMaxScrollOffset();
  if (scroll_offset_ < 0) {
    speed_ -= -scroll_offset_ * dt * kSpring;
  } else if (scroll_offset_ > max) {
    speed_ -= (max - scroll_offset_) * dt * kSpring;
  }

  double move = speed_ * dt;
  bool ended;
  // Overscrolled, the fling ends when it heads back and the step would cross the edge; the step is
  // cut to land on it. E.g. offset -20, speed -0.3 and dt 100 give move -30, which is cut to -20,
  // and the offset becomes 0. In range, it ends once a step truncates to zero pixels, e.g. 0.009
  // px/ms over 100 ms.
  if (scroll_offset_ < 0) {
    ended = speed_ < 0 && move < scroll_offset_;
    if (ended) move = scroll_offset_;
  } else if (scroll_offset_ > max) {
    ended = speed_ > 0 && move > scroll_offset_ - max;
    if (ended) move = scroll_offset_ - max;
  } else {
    ended = static_cast<int>(move) == 0;
  }

  const int d = static_cast<int>(move);
  // A positive speed moves the content down, so it lowers the offset.
  scroll_offset_ -= d;
  last_move_tick_ = now;
  SchedulePaint();
  LayoutContent(-scroll_offset_);
  ScrollContent(d);

  if (ended) {
    fling_timer_.Stop();
    flinging_ = false;
    speed_ = 0;
    if (listener_) listener_->OnScrollStopped(StopPositionCode());
  }
}

// When the content fits, max is 0, so offset 0 after an upward pull reports the end. last_point_
// is the last point that passed the drag slop.
int DraggableView::StopPositionCode() {
  if (scroll_offset_ == 0 && last_point_.y() > press_point_.y())
    return DragViewListener::kStoppedAtTop;
  if (scroll_offset_ == GetMaxScrollOffset()) return DragViewListener::kStoppedAtEnd;
  return DragViewListener::kStoppedElsewhere;
}

void DraggableView::PaintOverChildren(gfx::Canvas* canvas) {
  if (!show_scroll_bar_ || !(flinging_ || dragging_)) return;
  const int content = GetContentHeight();
  const int h = height();
  if (content <= h) return;
  SkBitmap top, middle, bottom;
  if (!GetThemedImage("scrollbar_top", &top) || !GetThemedImage("scrollbar_middle", &middle) ||
      !GetThemedImage("scrollbar_bottom", &bottom))
    return;

  // Overscroll lengthens the track. 1000 px of content in 200 px gives a 40 px thumb, and 36 px
  // when pulled 100 px beyond. The thumb is capped at a third of the view, then raised to fit its
  // three images and a scaled 10 px.
  const int max = content - h;
  int64_t length = content;
  if (scroll_offset_ < 0) length += -scroll_offset_;
  if (scroll_offset_ > max) length += scroll_offset_ - max;
  int thumb = static_cast<int>(static_cast<int64_t>(h) * h / length);
  thumb = std::min(thumb, h / 3);
  thumb = std::max(thumb, top.height() + middle.height() + bottom.height());
  thumb = std::max(thumb, views::ScaleForScreen(10));

  int thumb_top;
  if (scroll_offset_ < 0) {
    thumb_top = 0;
  } else if (scroll_offset_ <= max) {
    // E.g. offset 128 of max 256 with a 66 px thumb gives 134 * 128 / 256 = 67. The 64-bit
    // products keep this and h * h from overflowing int.
    thumb_top = static_cast<int>(static_cast<int64_t>(h - thumb) * scroll_offset_ / max);
  } else {
    thumb_top = h - thumb;
  }

  const int right = width() - kScrollBarMargin;
  canvas->DrawBitmapInt(top, right - top.width(), thumb_top);
  // The middle image is stretched to fill the thumb between the two caps.
  canvas->DrawBitmapRectToRect(middle, 0, 0, middle.width(), middle.height(),
                               right - middle.width(), thumb_top + top.height(), middle.width(),
                               thumb - top.height() - bottom.height(), false);
  canvas->DrawBitmapInt(bottom, right - top.width(), thumb_top + thumb - bottom.height());
}

}  // namespace layout
