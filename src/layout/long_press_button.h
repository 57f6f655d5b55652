// LongPressButton: a text button that also tells a listener the moment the
// pen goes down on it and the moment it comes up (hold-to-talk). The
// listener hears every press and release, before the button's own
// handling, also those that make no click. A press never waits for the
// shell's tap-and-hold, so the UI thread runs on while the pen is held.
//
// UI thread only.
#ifndef WUZO_LAYOUT_LONG_PRESS_BUTTON_H_
#define WUZO_LAYOUT_LONG_PRESS_BUTTON_H_

#include <string>

#include "views/controls/button/text_button.h"

namespace layout {

class LongPressButton;

class LongPressListener {
 public:
  virtual void Pressed(LongPressButton* button) = 0;
  // `canceled` as the toolkit passes it with the release.
  virtual void Released(LongPressButton* button, bool canceled) = 0;

 protected:
  virtual ~LongPressListener() = default;
};

class LongPressButton : public views::TextButton {
 public:
  LongPressButton(views::ButtonListener* listener, const std::u16string& text);

  // Not owned; null (the default) tells nobody.
  void set_long_press_listener(LongPressListener* listener) { long_press_listener_ = listener; }

  // View:
  bool OnMousePressed(const views::MouseEvent& event) override;
  void OnMouseReleased(const views::MouseEvent& event, bool canceled) override;

 private:
  LongPressListener* long_press_listener_ = nullptr;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_LONG_PRESS_BUTTON_H_
