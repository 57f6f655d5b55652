// KeyboardForm: keeps a form page's focused field and its action button
// above the soft keyboard. While the keyboard is up for one of its fields,
// the form that holds the field ends at the keyboard's top and is scrolled
// just far enough for the field's action button to show; when the field and
// the button below it cannot both show there, the field being typed into
// wins and stays at the form's top. A form that does not scroll (a dialog's
// box) is lifted instead, never above its parent's top. Once the field lets
// the focus go, the form is put back. The page owns it beside the views it
// names. UI thread only.
//
// Typical use, in a page's constructor after its layout was parsed:
//   keyboard_form_.Add(name_field, ok_button);
//   keyboard_form_.Add(password_field, ok_button);
#ifndef WUZO_PAGE_KIT_KEYBOARD_FORM_H_
#define WUZO_PAGE_KIT_KEYBOARD_FORM_H_

#include <map>
#include <string>

#include "base/gfx/rect.h"
#include "views/controls/textfield/textfield.h"

namespace views {
class View;
}

namespace shell {

class KeyboardForm : public views::TextfieldController {
 public:
  // `contents` (may be null, not owned) is told of the fields' changes.
  explicit KeyboardForm(views::TextfieldController* contents = nullptr) : contents_(contents) {}
  KeyboardForm(const KeyboardForm&) = delete;
  KeyboardForm& operator=(const KeyboardForm&) = delete;

  // Becomes `field`'s controller. `action` is the button the field's form
  // acts with; `form` the view that makes room, by default the scroll view
  // (layout::DraggableView) that holds the field. Null views are ignored.
  void Add(views::Textfield* field, views::View* action, views::View* form = nullptr);

  // views::TextfieldController:
  void ContentsChanged(views::Textfield* sender, const std::u16string& new_contents) override;
  bool OnFocusGaining(views::Textfield* sender, HWND losing) override;
  void OnFocusGained(views::Textfield* sender, HWND losing) override;
  void OnFocusLost(views::Textfield* sender, HWND gaining) override;

 private:
  struct Entry {
    views::View* action = nullptr;
    views::View* form = nullptr;
  };

  views::TextfieldController* const contents_;
  std::map<views::Textfield*, Entry> entries_;
  // The form that made room and its bounds before; null while none did.
  views::View* moved_ = nullptr;
  gfx::Rect moved_bounds_;
};

}  // namespace shell

#endif  // WUZO_PAGE_KIT_KEYBOARD_FORM_H_
