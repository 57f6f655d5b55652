/*
 * Turns pen, mouse, key and accelerator input into state changes and clicks. Every change goes
 * through SetState, which ignores repeats, fades the hover animation only between normal and hot,
 * and repaints. A press pushes the button, then may wait in the shell's tap-and-hold; a recognised
 * hold clicks at once and sets hold_notified_, so its release clicks nothing. Each handler sends
 * its click last, because the listener may delete the button.
 */
#include "views/controls/button/state_button.h"

#include "views/shell_calls.h"
#include "views/widget/widget.h"
#include "views/window/window.h"

namespace views {

namespace {

const int kHoverFadeDurationMs = 150;
const int kKeySpace = 32;
const int kKeyReturn = 13;

// The window the shell watches the pen in, and the point in its client area.
HWND GestureWindow(View* view, gfx::Point* point) {
  // The point is converted in place even when no native window is found and null is returned.
  View::ConvertPointToWidget(view, point);
  if (Window* window = view->GetWindow()) return window->GetNativeWindow();
  Widget* widget = view->GetWidget();
  return widget ? widget->GetNativeView() : nullptr;
}

}  // namespace

StateButton::StateButton(ButtonListener* listener)
    : Button(listener), hover_animation_(std::make_unique<ThrobAnimation>(this)) {
  hover_animation_->SetSlideDuration(kHoverFadeDurationMs);
}

StateButton::~StateButton() = default;

void StateButton::SetState(ButtonState state) {
  // With state changes off, nothing changes the state, enabling and disabling included.
  if (!state_changes_enabled_ || state == state_) return;
  if (animate_on_state_change_) {
    if (state_ == STATE_NORMAL && state == STATE_HOT) {
      hover_animation_->Show();
    } else if (state_ == STATE_HOT && state == STATE_NORMAL) {
      hover_animation_->Hide();
    } else {
      // Any other change, such as into pushed or disabled, stops the fade where it is.
      hover_animation_->Stop();
    }
  }
  state_ = state;
  SchedulePaintAll();
}

void StateButton::SetAnimationDuration(int duration_ms) {
  hover_animation_->SetSlideDuration(duration_ms);
}

bool StateButton::IsTriggerableEvent(const MouseEvent& event) {
  return (event.GetFlags() & triggerable_event_flags_) != 0;
}

bool StateButton::ShouldEnterPushedState(const MouseEvent& event) {
  return IsTriggerableEvent(event);
}

bool StateButton::AcceleratorPressed(const Accelerator& accelerator) {
  // Uses the base View check, not state_, which is all SetEnabled here changes.
  if (!View::IsEnabled()) return false;
  SetState(STATE_NORMAL);
  // The accelerator becomes a key release carrying its key code and modifiers, so the recorded
  // mouse flags become 0.
  KeyEvent event(Event::ET_KEY_RELEASED, accelerator.GetKeyCode(), accelerator.modifiers(), 0, 0);
  NotifyClick(event);
  return true;
}

void StateButton::SetEnabled(bool flag) {
  if (flag && state_ == STATE_DISABLED) {
    SetState(STATE_NORMAL);
  } else if (!flag && state_ != STATE_DISABLED) {
    SetState(STATE_DISABLED);
  }
}

bool StateButton::IsEnabled() const { return state_ != STATE_DISABLED; }

void StateButton::SetHotTracked(bool flag) {
  if (state_ != STATE_DISABLED) SetState(flag ? STATE_HOT : STATE_NORMAL);
}

bool StateButton::IsHotTracked() const { return state_ == STATE_HOT; }

bool StateButton::IsPushed() const { return state_ == STATE_PUSHED; }

bool StateButton::IsFocusable() const {
  return state_ != STATE_DISABLED && View::IsFocusable();
}

bool StateButton::OnMousePressed(const MouseEvent& event) {
  // A disabled button still consumes the press.
  if (state_ == STATE_DISABLED) return true;
  // Cleared on each press, so only the release of a held press is swallowed.
  hold_notified_ = false;
  if (ShouldEnterPushedState(event) && HitTest(event.location())) SetState(STATE_PUSHED);
  RequestFocus();
  if (!recognize_tap_and_hold_) return true;
  gfx::Point point = event.location();
  HWND window = GestureWindow(this, &point);
  if (ShellRecognizeTapAndHold(window, point)) {
    // Set before the click, since the listener may delete the button and no member may be touched
    // after NotifyClick.
    hold_notified_ = true;
    // The press's own type, position and flags plus EF_ALT_DOWN; the state stays pushed until
    // release.
    MouseEvent held(event.GetType(), event.x(), event.y(),
                    event.GetFlags() | Event::EF_ALT_DOWN);
    // The listener may delete this button.
    NotifyClick(held);
  }
  return true;
}

bool StateButton::OnMouseDragged(const MouseEvent& event) {
  if (state_ == STATE_DISABLED) return true;
  if (HitTest(event.location())) {
    SetState(ShouldEnterPushedState(event) ? STATE_PUSHED : STATE_HOT);
  } else {
    SetState(STATE_NORMAL);
  }
  return true;
}

void StateButton::OnMouseReleased(const MouseEvent& event, bool canceled) {
  // A release that ends a drag only resets the state and never clicks.
  if (InDrag()) {
    SetState(STATE_NORMAL);
    return;
  }
  if (state_ == STATE_DISABLED) return;
  if (hold_notified_) {
    hold_notified_ = false;
    SetState(STATE_NORMAL);
    return;
  }
  if (!canceled && HitTest(event.location())) {
    // Hot is set before the click since the button may be deleted by it; a non-triggerable
    // release, such as the right button, leaves it hot with no click.
    SetState(STATE_HOT);
    if (IsTriggerableEvent(event)) NotifyClick(event);
    return;
  }
  SetState(STATE_NORMAL);
}

void StateButton::OnMouseMoved(const MouseEvent& event) {
  if (state_ == STATE_DISABLED) return;
  SetState(HitTest(event.location()) ? STATE_HOT : STATE_NORMAL);
}

void StateButton::OnMouseEntered(const MouseEvent& /*event*/) {
  if (state_ != STATE_DISABLED) SetState(STATE_HOT);
}

void StateButton::OnMouseExited(const MouseEvent& /*event*/) {
  if (state_ != STATE_DISABLED && !InDrag()) SetState(STATE_NORMAL);
}

void StateButton::WillLoseFocus() {
  if (state_ == STATE_HOT) SetState(STATE_NORMAL);
}

bool StateButton::OnKeyPressed(const KeyEvent& event) {
  if (state_ == STATE_DISABLED) return false;
  // Space only pushes on press; its release in OnKeyReleased clicks, while return clicks at once
  // on press.
  if (event.GetKeyCode() == kKeySpace) {
    SetState(STATE_PUSHED);
    return true;
  }
  if (event.GetKeyCode() == kKeyReturn) {
    SetState(STATE_NORMAL);
    NotifyClick(event);
    return true;
  }
  return false;
}

bool StateButton::OnKeyReleased(const KeyEvent& event) {
  // Any space release clicks an enabled button, even without a space press before it.
  if (state_ == STATE_DISABLED || event.GetKeyCode() != kKeySpace) return false;
  SetState(STATE_NORMAL);
  NotifyClick(event);
  return true;
}

void StateButton::ShowContextMenu(int x, int y, bool is_mouse_gesture) {
  if (!GetContextMenuController()) return;
  if (state_ != STATE_DISABLED) SetState(STATE_NORMAL);
  View::ShowContextMenu(x, y, is_mouse_gesture);
}

void StateButton::ViewHierarchyChanged(bool is_add, View* /*parent*/, View* /*child*/) {
  if (!is_add && state_ != STATE_DISABLED) SetState(STATE_NORMAL);
}

void StateButton::DragFinished() { SetState(STATE_NORMAL); }

void StateButton::AnimationProgressed(const Animation* /*animation*/) { SchedulePaintAll(); }

}  // namespace views
