// What an animation tells its owner. Every notification has an empty default
// so a delegate overrides only what it needs.
#ifndef WUZO_APP_ANIMATION_DELEGATE_H_
#define WUZO_APP_ANIMATION_DELEGATE_H_

class Animation;

class AnimationDelegate {
 public:
  // The animation started running.
  virtual void AnimationStarted(const Animation*) {}
  // The animation stopped with its state at 1.0.
  virtual void AnimationEnded(const Animation*) {}
  // One frame moved the animation's state.
  virtual void AnimationProgressed(const Animation*) {}
  // The animation was stopped before its state reached 1.0.
  virtual void AnimationCanceled(const Animation*) {}

 protected:
  virtual ~AnimationDelegate() = default;
};

#endif  // WUZO_APP_ANIMATION_DELEGATE_H_
