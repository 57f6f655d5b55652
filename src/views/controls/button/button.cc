/*
 * Records each click's mouse flags and forwards the click to the optional listener, and answers
 * tooltip and accessibility queries from stored strings.
 */
#include "views/controls/button/button.h"

namespace views {

namespace {

// The accessibility role of a push button.
const int kRolePushButton = 8;

// Leaves `to` untouched and returns false when `from` is empty, so an unset text reads as absent.
bool CopyIfNotEmpty(const std::u16string& from, std::u16string* to) {
  if (from.empty()) return false;
  *to = from;
  return true;
}

}  // namespace

Button::Button(ButtonListener* listener) : listener_(listener) {}

Button::~Button() = default;

void Button::NotifyClick(const Event& event) {
  // Non-mouse clicks reset the flags to 0, so GetMouseEventFlags never reports an earlier mouse
  // click.
  mouse_event_flags_ = IsMouseEvent(event) ? event.GetFlags() : 0;
  // The listener may delete this button, so nothing follows this call.
  if (listener_) listener_->ButtonPressed(this, event);
}

bool Button::GetTooltipText(int /*x*/, int /*y*/, std::u16string* tooltip) {
  return CopyIfNotEmpty(tooltip_text_, tooltip);
}

bool Button::GetAccessibleKeyboardShortcut(std::u16string* shortcut) {
  return CopyIfNotEmpty(accessible_shortcut_, shortcut);
}

bool Button::GetAccessibleName(std::u16string* name) {
  return CopyIfNotEmpty(accessible_name_, name);
}

bool Button::GetAccessibleRole(int* role) {
  *role = kRolePushButton;
  return true;
}

void Button::SetAccessibleKeyboardShortcut(const std::u16string& shortcut) {
  accessible_shortcut_ = shortcut;
}

void Button::SetAccessibleName(const std::u16string& name) { accessible_name_ = name; }

}  // namespace views
