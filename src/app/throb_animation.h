// The slide animation that the state button's hover effect uses. It keeps its
// own slide duration and puts it back into the slide before every Reset,
// Show and Hide, so a duration set for one slide never leaks into the next.
// Nothing in this program makes it throb, so it slides exactly as a
// SlideAnimation.
#ifndef WUZO_APP_THROB_ANIMATION_H_
#define WUZO_APP_THROB_ANIMATION_H_

#include "app/slide_animation.h"

class ThrobAnimation : public SlideAnimation {
 public:
  explicit ThrobAnimation(AnimationDelegate* target);
  ~ThrobAnimation() override;

  using SlideAnimation::Reset;
  void Reset() override;
  void Show() override;
  void Hide() override;
  // Sets the duration the next slides use.
  void SetSlideDuration(int duration_ms) override { slide_duration_ = duration_ms; }

 private:
  void ResetState();

  int slide_duration_;
};

#endif  // WUZO_APP_THROB_ANIMATION_H_
