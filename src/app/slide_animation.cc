/*
 * Drives a value between 0 and 1. Show and Hide set the start at the current value and the end at
 * 1 or 0, scale the slide duration by the distance left and start the base Animation. The base
 * Animation reports progress back through AnimateToState, which maps it through the tween curve
 * onto that start–end range and clamps it to the end.
 */
#include "app/slide_animation.h"

#include <cmath>

namespace {

constexpr int kFrameRate = 50;
// An EASE_OUT_SNAP slide jumps to its end once this close.
constexpr double kSnapDistance = 0.06;

}  // namespace

SlideAnimation::SlideAnimation(AnimationDelegate* target) : Animation(kFrameRate, target) {}

SlideAnimation::~SlideAnimation() = default;

void SlideAnimation::Reset(double value) {
  Stop();
  showing_ = value == 1.0;
  value_current_ = value;
}

void SlideAnimation::Show() {
  if (showing_) return;
  showing_ = true;
  value_start_ = value_current_;
  value_end_ = 1.0;
  if (slide_duration_ == 0) {
    AnimateToState(1.0);
    return;
  }
  if (value_current_ == value_end_) return;
  // Only the distance still to travel takes time: from 0.25 with 120 ms, showing takes 120 * 0.75
  // = 90 ms and hiding takes 120 * 0.25 = 30 ms.
  SetDuration(static_cast<int>(slide_duration_ * (1 - value_current_)));
  Start();
}

void SlideAnimation::Hide() {
  if (!showing_) return;
  showing_ = false;
  value_start_ = value_current_;
  value_end_ = 0.0;
  if (slide_duration_ == 0) {
    // State 1.0 is the end of this slide, which is value 0.
    AnimateToState(1.0);
    return;
  }
  if (value_current_ == value_end_) return;
  SetDuration(static_cast<int>(slide_duration_ * value_current_));
  Start();
}

double SlideAnimation::Tween(TweenType type, double s) {
  switch (type) {
    case NONE:
      return s;
    case EASE_IN:
      return s * s;
    case EASE_IN_OUT:
      // Example: s = 0.25 gives 0.125 and s = 0.75 gives 0.875, and both halves meet at 0.5.
      if (s < 0.5) return (2 * s) * (2 * s) * 0.5;
      return 1 - (2 * (s - 1)) * (2 * (s - 1)) * 0.5;
    case FAST_IN_OUT:
      return ((s - 0.5) * (s - 0.5) * (s - 0.5) + 0.125) * 4;
    case EASE_OUT_SNAP:
      // Reaches only 0.95 at s = 1; the snap in AnimateToState closes the gap.
      return 0.95 * (1 - (1 - s) * (1 - s));
    case EASE_OUT:
    default:
      return 1 - (1 - s) * (1 - s);
  }
}

void SlideAnimation::AnimateToState(double state) {
  if (state > 1.0) state = 1.0;
  value_current_ = value_start_ + (value_end_ - value_start_) * Tween(tween_type_, state);
  // Example from 0 to 1: state 0.9 gives 0.95 * 0.99 = 0.9405, which is within 0.06 of the end, so
  // the value becomes 1; state 0.8 gives 0.912 and is kept.
  if (tween_type_ == EASE_OUT_SNAP && std::fabs(value_current_ - value_end_) <= kSnapDistance) {
    value_current_ = value_end_;
  }
  // Rounding in the tween must not carry the value past its end.
  if ((value_end_ >= value_start_ && value_current_ > value_end_) ||
      (value_end_ < value_start_ && value_current_ < value_end_)) {
    value_current_ = value_end_;
  }
}
