// A timer-driven animation: a state that moves from 0 to 1 over a duration,
// advanced one frame at a time by a repeating timer on the current thread's
// message loop. Each frame computes the state from the time elapsed since the
// start, so a late frame skips ahead instead of stretching the animation.
//
// Subclasses say what a state means (AnimateToState). UI thread only; the
// thread that calls Start must run a MessageLoop. Destroying a running
// animation stops it without telling the delegate.
#ifndef WUZO_APP_ANIMATION_H_
#define WUZO_APP_ANIMATION_H_

#include "app/animation_delegate.h"
#include "base/gfx/rect.h"
#include "base/time.h"
#include "base/timer.h"

class Animation {
 public:
  // `delegate` (not owned) may be null. The frame interval is 1 s /
  // frame_rate, at least 10 ms; the duration is never below one interval.
  Animation(int frame_rate, AnimationDelegate* delegate);
  Animation(int duration_ms, int frame_rate, AnimationDelegate* delegate);
  virtual ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // Restarts the time base at now.
  virtual void Reset();
  // What the animation does at `state` (0.0-1.0).
  virtual void AnimateToState(double state) = 0;
  // The value the animation shows; by default its state.
  virtual double GetCurrentValue() const;

  // Starts the frame timer and tells the delegate; nothing while running.
  void Start();
  // Stops the frame timer; the delegate hears AnimationEnded when the state
  // has reached 1.0, else AnimationCanceled. Nothing while not running.
  void Stop();
  // Sets the duration (raised to one frame interval) and restarts the time
  // base, also of a running animation.
  void SetDuration(int duration_ms);
  bool IsAnimating() const { return animating_; }

  // start + (target - start) × GetCurrentValue(), truncated toward zero.
  int CurrentValueBetween(int start, int target) const;
  // Each of x, y, width and height interpolated as above.
  gfx::Rect CurrentValueBetweenRects(const gfx::Rect& start, const gfx::Rect& target) const;

  base::TimeDelta frame_interval() const { return timer_interval_; }
  base::TimeDelta duration() const { return duration_; }

 protected:
  // One frame: the state from the elapsed time, AnimateToState, the
  // delegate's AnimationProgressed, and Stop once the state is 1.0.
  virtual void Step();

  AnimationDelegate* delegate() const { return delegate_; }
  double state() const { return state_; }

 private:
  static base::TimeDelta FrameInterval(int frame_rate);

  bool animating_ = false;
  base::TimeDelta timer_interval_;
  base::TimeDelta duration_;
  double state_ = 0.0;
  base::Time start_time_;
  AnimationDelegate* delegate_;
  base::RepeatingTimer<Animation> timer_;
};

#endif  // WUZO_APP_ANIMATION_H_
