// ViewAnimator: the one process-wide animation that moves views, shared by
// every group of view animations (page slides, the action sheet's list): 300
// ms at 30 frames a second. At most one group runs at a time; a new group
// cannot be made while one runs (view_animation_group.h).
//
// Created on first use and never deleted. UI thread only; its frame timer
// runs on the UI message loop.
#ifndef WUZO_LAYOUT_VIEW_ANIMATOR_H_
#define WUZO_LAYOUT_VIEW_ANIMATOR_H_

#include "app/animation.h"
#include "app/animation_delegate.h"

namespace layout {

class ViewAnimationGroup;

class ViewAnimator : private AnimationDelegate, public Animation {
 public:
  static constexpr int kDurationMs = 300;
  static constexpr int kFrameRate = 30;

  static ViewAnimator* Get();

  ViewAnimator(const ViewAnimator&) = delete;
  ViewAnimator& operator=(const ViewAnimator&) = delete;

  // Stops what runs (its group hears that it ended or was cancelled), then
  // runs `group` from the start.
  void StartGroup(ViewAnimationGroup* group);

  // The running group, or null.
  ViewAnimationGroup* group() const { return group_; }

  // One frame at the current time, for tests that step a slide by hand under
  // the virtual clock.
  void StepNow() { Step(); }

  void AnimateToState(double /*state*/) override {}

 private:
  ViewAnimator();
  ~ViewAnimator() override = default;

  // AnimationDelegate:
  void AnimationStarted(const Animation* animation) override;
  void AnimationProgressed(const Animation* animation) override;
  void AnimationEnded(const Animation* animation) override;
  void AnimationCanceled(const Animation* animation) override;
  // Detaches the running group, then tells it how its run ended.
  void FinishGroup();

  ViewAnimationGroup* group_ = nullptr;
  // Whether the current run has shown its last frame. Kept here because the
  // animation's own state still holds the previous run's end value until the
  // first frame of a new run.
  bool reached_end_ = false;
};

// True while a group of view animations runs.
bool IsViewAnimationRunning();

// Stops the running group: every view takes its end rectangle at once and
// the group's completion runs. Nothing happens when no group runs.
void StopViewAnimation();

}  // namespace layout

#endif  // WUZO_LAYOUT_VIEW_ANIMATOR_H_
