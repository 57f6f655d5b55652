/*
 * Passes every mouse press and release to the optional long-press listener before the text
 * button's own handling, with tap-and-hold recognition turned off.
 */
#include "layout/long_press_button.h"

namespace layout {

LongPressButton::LongPressButton(views::ButtonListener* listener, const std::u16string& text)
    : TextButton(listener, text) {
  set_recognize_tap_and_hold(false);
}

bool LongPressButton::OnMousePressed(const views::MouseEvent& event) {
  if (long_press_listener_) long_press_listener_->Pressed(this);
  return TextButton::OnMousePressed(event);
}

void LongPressButton::OnMouseReleased(const views::MouseEvent& event, bool canceled) {
  if (long_press_listener_) long_press_listener_->Released(this, canceled);
  TextButton::OnMouseReleased(event, canceled);
}

}  // namespace layout
