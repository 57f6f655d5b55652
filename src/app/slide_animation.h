// An animation of a value between 0 and 1: Show slides it towards 1, Hide
// towards 0, along a tween curve, by default over 120 ms at 50 frames per
// second. Reversing half-way takes the proportional part of the duration.
//
//   SlideAnimation hover(this);
//   hover.Show();                       // on mouse enter
//   ... hover.GetCurrentValue() in AnimationProgressed ...
//   hover.Hide();                       // on mouse exit
#ifndef WUZO_APP_SLIDE_ANIMATION_H_
#define WUZO_APP_SLIDE_ANIMATION_H_

#include "app/animation.h"

class SlideAnimation : public Animation {
 public:
  enum TweenType {
    NONE = 0,
    EASE_OUT = 1,
    EASE_IN = 2,
    EASE_IN_OUT = 3,
    FAST_IN_OUT = 4,
    EASE_OUT_SNAP = 5,
  };

  explicit SlideAnimation(AnimationDelegate* target);
  ~SlideAnimation() override;

  // Stops (the delegate hears it if running) and jumps to `value`; a value
  // of 1.0 counts as showing.
  virtual void Reset(double value);
  // Slides towards 1; nothing while showing. A slide duration of 0 jumps at
  // once without telling the delegate.
  virtual void Show();
  // Slides towards 0; nothing while hidden. Duration 0 as for Show.
  virtual void Hide();
  virtual void SetSlideDuration(int duration_ms) { slide_duration_ = duration_ms; }

  void Reset() override { Reset(0.0); }
  void AnimateToState(double state) override;
  double GetCurrentValue() const override { return value_current_; }

  void SetTweenType(TweenType tween_type) { tween_type_ = tween_type; }
  bool IsShowing() const { return showing_; }
  int GetSlideDuration() const { return slide_duration_; }

  // The tween curve applied to `state` (0.0-1.0).
  static double Tween(TweenType type, double state);

 private:
  TweenType tween_type_ = EASE_OUT;
  bool showing_ = false;
  double value_start_ = 0.0;
  double value_end_ = 0.0;
  double value_current_ = 0.0;
  int slide_duration_ = 120;
};

#endif  // WUZO_APP_SLIDE_ANIMATION_H_
