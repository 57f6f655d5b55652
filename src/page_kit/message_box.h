// The program's own message box and modal dialogs: a views window run inside
// the platform's modal dialog loop (the message-box dialog template), laid
// exactly over its owner window and showing, behind its own views, the image
// the owner showed when the dialog opened. The calling thread blocks until
// the dialog ends; the UI loop's idle handlers do not run meanwhile, posted
// tasks and window messages do. UI thread only.
#ifndef WUZO_PAGE_KIT_MESSAGE_BOX_H_
#define WUZO_PAGE_KIT_MESSAGE_BOX_H_

#include <string>

#include "platform/user/message_box_headless.h"
#include "platform/win_types.h"

namespace views {
class View;
}

namespace page_kit {

// The dialog template every message box and modal dialog is made from.
inline constexpr int kMessageBoxTemplateId = 129;

// Shows `text` under `caption` (no caption row when empty) with one button
// for MB_OK or two for MB_OKCANCEL. Returns IDOK or IDCANCEL for the button
// pressed; -1 when the dialog could not be made. `owner` may be null: the
// box then keeps the template's own place and size.
int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                   UINT type);

// Runs `view` as a modal dialog over `owner`. The caller keeps `view` and
// deletes it after the call (it is marked as not owned by its parent).
// Returns the value the view ends the dialog with (EndModalDialog), -1 when
// the dialog could not be made.
INT_PTR RunModalDialog(HWND owner, views::View* view);

// Ends the modal dialog that hosts `view` with `result`; what a dialog's own
// view calls from its button handling. Does nothing outside a dialog.
void EndModalDialog(views::View* view, INT_PTR result);

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_MESSAGE_BOX_H_
