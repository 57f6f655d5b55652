#include "layout/view_animator.h"

#include "layout/view_animation_group.h"

namespace layout {

ViewAnimator* ViewAnimator::Get() {
  // Lives as long as the process: groups and timers may still refer to it
  // while static destructors run.
  static ViewAnimator* animator = new ViewAnimator;
  return animator;
}

ViewAnimator::ViewAnimator() : Animation(kDurationMs, kFrameRate, this) {}

void ViewAnimator::StartGroup(ViewAnimationGroup* group) {
  Stop();
  group_ = group;
  reached_end_ = false;
  Start();
}

void ViewAnimator::AnimationStarted(const Animation* /*animation*/) {
  if (group_) group_->OnStarted();
}

void ViewAnimator::AnimationProgressed(const Animation* /*animation*/) {
  if (GetCurrentValue() >= 1.0) reached_end_ = true;
  if (group_) group_->OnProgressed(*this);
}

void ViewAnimator::AnimationEnded(const Animation* /*animation*/) { FinishGroup(); }

void ViewAnimator::AnimationCanceled(const Animation* /*animation*/) { FinishGroup(); }

void ViewAnimator::FinishGroup() {
  ViewAnimationGroup* group = group_;
  // Detached first: the completion may start the next group.
  group_ = nullptr;
  if (!group) return;
  if (reached_end_) {
    group->OnEnded();
  } else {
    group->OnCanceled();
  }
}

bool IsViewAnimationRunning() { return ViewAnimator::Get()->IsAnimating(); }

void StopViewAnimation() { ViewAnimator::Get()->Stop(); }

}  // namespace layout
