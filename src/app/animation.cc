#include "app/animation.h"

#include <algorithm>

namespace {

constexpr int64_t kMinFrameIntervalUs = 10000;

}  // namespace

base::TimeDelta Animation::FrameInterval(int frame_rate) {
  // Whole microseconds per frame, so 30 fps truncates to 33333 µs, and 200 fps (5000 µs) is raised
  // to 10 ms. A zero or negative rate falls back to the 10 ms floor instead of dividing by zero.
  int64_t us = frame_rate > 0 ? 1000000 / frame_rate : kMinFrameIntervalUs;
  return base::TimeDelta::FromMicroseconds(std::max(us, kMinFrameIntervalUs));
}

Animation::Animation(int frame_rate, AnimationDelegate* delegate)
    : timer_interval_(FrameInterval(frame_rate)),
      duration_(timer_interval_),
      delegate_(delegate) {}

Animation::Animation(int duration_ms, int frame_rate, AnimationDelegate* delegate)
    : Animation(frame_rate, delegate) {
  SetDuration(duration_ms);
}

Animation::~Animation() = default;

void Animation::Reset() { start_time_ = base::Time::Now(); }

double Animation::GetCurrentValue() const { return state_; }

void Animation::Start() {
  if (animating_) return;
  start_time_ = base::Time::Now();
  timer_.Start(timer_interval_, this, &Animation::Step);
  animating_ = true;
  if (delegate_) delegate_->AnimationStarted(this);
}

void Animation::Stop() {
  if (!animating_) return;
  timer_.Stop();
  animating_ = false;
  if (!delegate_) return;
  // `Step` calls `Stop` only after clamping the state to 1.0, so a natural finish reports ended.
  // An outside `Stop` reports canceled with the last computed state, which is not recomputed here.
  if (state_ >= 1.0) {
    delegate_->AnimationEnded(this);
  } else {
    delegate_->AnimationCanceled(this);
  }
}

void Animation::SetDuration(int duration_ms) {
  duration_ = std::max(base::TimeDelta::FromMilliseconds(duration_ms), timer_interval_);
  start_time_ = base::Time::Now();
}

void Animation::Step() {
  base::TimeDelta elapsed = base::Time::Now() - start_time_;
  // The state depends only on time since `start_time_`, not on how many ticks fired. At 50 ms into
  // 100 ms it is 0.5 even if a frame was skipped.
  state_ = static_cast<double>(elapsed.InMicroseconds()) /
           static_cast<double>(duration_.InMicroseconds());
  if (state_ >= 1.0) state_ = 1.0;
  AnimateToState(state_);
  if (delegate_) delegate_->AnimationProgressed(this);
  if (state_ == 1.0) Stop();
}

int Animation::CurrentValueBetween(int start, int target) const {
  return static_cast<int>(start + (target - start) * GetCurrentValue());
}

gfx::Rect Animation::CurrentValueBetweenRects(const gfx::Rect& start,
                                              const gfx::Rect& target) const {
  return gfx::Rect(CurrentValueBetween(start.x(), target.x()),
                   CurrentValueBetween(start.y(), target.y()),
                   CurrentValueBetween(start.width(), target.width()),
                   CurrentValueBetween(start.height(), target.height()));
}
