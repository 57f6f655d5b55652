// KeyboardForm: keeps a form page's focused field and its action button
// above the soft keyboard. While the keyboard is up for one of its fields,
// the form that holds the field ends at the keyboard's top and is scrolled
// just far enough for the field's action button to show; when the field and
// the button below it cannot both show there, the field being typed into
// wins and stays at the form's top. A form that does not scroll (a dialog's
// box) is lifted instead, never above its parent's top. Once the field lets
// the focus go, the form is put back. UI thread only.
//
// A page lays itself out again while a field is typed into (a prompt shown
// or hidden, a step changed, a new size), and its layout puts the form back
// where it rests. So the page that holds the forms is a KeyboardFormPage:
// its layout starts from the forms at rest and ends with the form of the
// focused field fitted again over the places it has just given.
//
// Typical use, in a KeyboardFormPage's constructor after its layout was
// parsed:
//   keyboard_form()->Add(name_field, ok_button);
//   keyboard_form()->Add(password_field, ok_button);
#ifndef WUZO_PAGE_KIT_KEYBOARD_FORM_H_
#define WUZO_PAGE_KIT_KEYBOARD_FORM_H_

#include <map>
#include <string>

#include "base/gfx/rect.h"
#include "views/controls/textfield/textfield.h"
#include "views/view.h"

namespace page_kit {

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
  friend class KeyboardFormPage;

  struct Entry {
    views::View* action = nullptr;
    views::View* form = nullptr;
  };

  // Around a layout of the view that holds the forms: puts the moved form
  // back where it rests before, and fits it again, over the new places,
  // after. Nothing while no field has the keyboard up.
  void BeforeLayout();
  void AfterLayout();
  // Makes room in `moved_`, now at its rest `moved_bounds_`, for `field`.
  void Fit(views::Textfield* field);
  // Puts `moved_` back at `moved_bounds_`, its content from the top when
  // `from_top`.
  void PutBack(bool from_top);

  views::TextfieldController* const contents_;
  std::map<views::Textfield*, Entry> entries_;
  // The form that made room, its bounds at rest and the field it made room
  // for; null while none did.
  views::View* moved_ = nullptr;
  gfx::Rect moved_bounds_;
  views::Textfield* focused_ = nullptr;
};

// A page (or a dialog's content) that holds keyboard forms: each of its
// layouts keeps the focused field's form fitted above the keyboard.
class KeyboardFormPage : public views::View {
 public:
  // views::View:
  void Layout() override;

 protected:
  // `contents` as for KeyboardForm.
  explicit KeyboardFormPage(views::TextfieldController* contents = nullptr)
      : keyboard_form_(contents) {}

  KeyboardForm* keyboard_form() { return &keyboard_form_; }

 private:
  KeyboardForm keyboard_form_;
};

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_KEYBOARD_FORM_H_
