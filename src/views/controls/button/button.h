// Button: the base view of every clickable control. It tells its listener of
// clicks and carries a tooltip text, accessible texts and a tag for the
// owner. ButtonListener is what screens implement to hear the clicks.
#ifndef WUZO_VIEWS_CONTROLS_BUTTON_BUTTON_H_
#define WUZO_VIEWS_CONTROLS_BUTTON_BUTTON_H_

#include <string>

#include "views/view.h"

namespace views {

class Button;

class ButtonListener {
 public:
  // `event` is the mouse, key or gesture event of the click; an event with
  // Event::EF_ALT_DOWN from a pen press is a tap-and-hold. The listener may
  // delete `sender`.
  virtual void ButtonPressed(Button* sender, const Event& event) = 0;

 protected:
  virtual ~ButtonListener() = default;
};

class Button : public View {
 public:
  // `listener` is not owned and may be null.
  explicit Button(ButtonListener* listener);
  ~Button() override;

  void SetTooltipText(const std::u16string& text) { tooltip_text_ = text; }
  void SetTag(int tag) { tag_ = tag; }
  int GetTag() const { return tag_; }
  // The text screens tell their buttons apart by (layouts set it from the
  // element's id); empty by default.
  void SetStringId(const std::u16string& id) { string_id_ = id; }
  std::u16string GetStringId() const { return string_id_; }
  // The flags of the last click's event when it was a mouse event, else 0.
  int GetMouseEventFlags() const { return mouse_event_flags_; }

  // Records the flags and tells the listener. The button may be deleted when
  // this returns; callers return at once.
  virtual void NotifyClick(const Event& event);

  // View:
  bool GetTooltipText(int x, int y, std::u16string* tooltip) override;
  bool GetAccessibleKeyboardShortcut(std::u16string* shortcut) override;
  bool GetAccessibleName(std::u16string* name) override;
  bool GetAccessibleRole(int* role) override;
  void SetAccessibleKeyboardShortcut(const std::u16string& shortcut) override;
  void SetAccessibleName(const std::u16string& name) override;

 protected:
  ButtonListener* listener_;

 private:
  std::u16string tooltip_text_;
  std::u16string accessible_shortcut_;
  std::u16string accessible_name_;
  std::u16string string_id_;
  int tag_ = -1;
  int mouse_event_flags_ = 0;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_BUTTON_BUTTON_H_
