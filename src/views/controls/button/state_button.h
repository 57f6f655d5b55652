// StateButton: a button with the visual states normal, hot, pushed and
// disabled, driven by pen, mouse and keys, with a hover animation and the
// phone's tap-and-hold: a pen held on the button is reported to the listener
// as a click whose event carries Event::EF_ALT_DOWN.
//
// One press gives at most one click: the release that ends a press already
// reported as a hold leaves the button normal and clicks nothing.
//
// UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_BUTTON_STATE_BUTTON_H_
#define WUZO_VIEWS_CONTROLS_BUTTON_STATE_BUTTON_H_

#include <memory>

#include "app/animation_delegate.h"
#include "app/throb_animation.h"
#include "views/controls/button/button.h"

namespace views {

class StateButton : public Button, public AnimationDelegate {
 public:
  enum ButtonState {
    STATE_NORMAL = 0,
    STATE_HOT = 1,
    STATE_PUSHED = 2,
    STATE_DISABLED = 3,
  };

  explicit StateButton(ButtonListener* listener);
  ~StateButton() override;

  // Starts or stops the hover animation and repaints; nothing when the state
  // does not change.
  void SetState(ButtonState state);
  ButtonState GetState() const { return state_; }
  void SetAnimationDuration(int duration_ms);
  // On by default. Off, a press no longer waits for the shell's tap-and-hold
  // (which holds the UI thread while the pen stays down): for buttons that
  // report the press and the release themselves.
  void set_recognize_tap_and_hold(bool recognize) { recognize_tap_and_hold_ = recognize; }

  // A left-button event.
  virtual bool IsTriggerableEvent(const MouseEvent& event);
  virtual bool ShouldEnterPushedState(const MouseEvent& event);

  // View:
  bool AcceleratorPressed(const Accelerator& accelerator) override;
  void SetEnabled(bool flag) override;
  bool IsEnabled() const override;
  void SetHotTracked(bool flag) override;
  bool IsHotTracked() const override;
  bool IsPushed() const override;
  bool IsFocusable() const override;
  bool OnMousePressed(const MouseEvent& event) override;
  bool OnMouseDragged(const MouseEvent& event) override;
  void OnMouseReleased(const MouseEvent& event, bool canceled) override;
  void OnMouseMoved(const MouseEvent& event) override;
  void OnMouseEntered(const MouseEvent& event) override;
  void OnMouseExited(const MouseEvent& event) override;
  void WillLoseFocus() override;
  bool OnKeyPressed(const KeyEvent& event) override;
  bool OnKeyReleased(const KeyEvent& event) override;
  void ShowContextMenu(int x, int y, bool is_mouse_gesture) override;
  void ViewHierarchyChanged(bool is_add, View* parent, View* child) override;
  void DragFinished() override;

  // AnimationDelegate:
  void AnimationProgressed(const Animation* animation) override;

 protected:
  ButtonState state_ = STATE_NORMAL;
  std::unique_ptr<ThrobAnimation> hover_animation_;

 private:
  bool animate_on_state_change_ = true;
  bool state_changes_enabled_ = true;
  int triggerable_event_flags_ = Event::EF_LEFT_BUTTON_DOWN;
  // The current press was reported as a hold; its release clicks nothing.
  bool hold_notified_ = false;
  bool recognize_tap_and_hold_ = true;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_BUTTON_STATE_BUTTON_H_
