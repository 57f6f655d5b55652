// InputDialogView: the modal one-line dialog that asks the owner for the
// full name shown in friends' messages. "确定" saves the name on the owner's
// card at the service (behind the loading overlay, off the UI thread) and
// ends the dialog with IDOK; "取消" ends it with IDCANCEL. A failed save
// keeps the dialog open with the reason in a message box, and changes
// nothing. UI thread only.
//
// Typical use, before an action that needs the owner's name:
//   if (RunInputDialog(owner_window) != IDOK) return;  // abandoned
#ifndef WUZO_PAGE_KIT_INPUT_DIALOG_VIEW_H_
#define WUZO_PAGE_KIT_INPUT_DIALOG_VIEW_H_

#include <string>

#include "platform/win_types.h"
#include "page_kit/account_page_util.h"
#include "page_kit/keyboard_form.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Textfield;
}

namespace page_kit {

class InputDialogView : public KeyboardFormPage, public views::ButtonListener {
 public:
  InputDialogView();
  ~InputDialogView() override;

  InputDialogView(const InputDialogView&) = delete;
  InputDialogView& operator=(const InputDialogView&) = delete;

  // Null when the layout did not parse.
  views::Textfield* input() const { return input_; }

  // views::ButtonListener: "ok" saves the name; any other id cancels.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void Save();

  views::Textfield* input_ = nullptr;
  // Told of the saved card (kMsgMyCardSaved): the thread that made the dialog.
  const DWORD creator_thread_;
  PageLife life_;
};

// Runs an InputDialogView modally over `owner` (a top-level window) and
// deletes it. Returns IDOK (1) once the name was saved (LoginService's real
// name is then set), IDCANCEL (2) when the user cancelled, -1 when the
// dialog could not be shown.
INT_PTR RunInputDialog(HWND owner);

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_INPUT_DIALOG_VIEW_H_
