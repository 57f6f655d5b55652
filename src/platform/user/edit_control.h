// The standard EDIT control: a child window of the built-in class "EDIT"
// that edits one line (always scrolling sideways to the caret) or, with
// ES_MULTILINE, several word-wrapped lines (scrolling down to the caret).
//
// Text is UTF-16; a line break is "\r\n" and counts as two units. The caret
// is drawn, not blinked. Notifications go to the parent as WM_COMMAND with
// MAKEWPARAM(control id, code) and the edit's handle in lParam: EN_CHANGE and
// EN_UPDATE after each change by the user or by EM_REPLACESEL (never after
// WM_SETTEXT), EN_MAXTEXT when input was cut at the limit, EN_SETFOCUS and
// EN_KILLFOCUS. Control characters 0x03, 0x16 and 0x18 in WM_CHAR are
// ignored: the clipboard keys are the owner's to bind. The edit of a
// password field never gives its text to the clipboard.
#ifndef WUZO_PLATFORM_EDIT_CONTROL_H_
#define WUZO_PLATFORM_EDIT_CONTROL_H_

#include "platform/user/window.h"

// Styles.
#define ES_LEFT 0x0000
#define ES_MULTILINE 0x0004
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000

// Messages.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETMARGINS 0x00D3
#define WM_CLEAR 0x0303

// EM_SETMARGINS wParam.
#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002

// Notification codes.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

namespace platform {

// The class record the window system registers as "EDIT" for every process.
WNDCLASSW EditClass();

// The largest text an edit takes when no limit (or limit 0) is set.
constexpr int kEditMaxText = 0x7FFFFFFE;

}  // namespace platform

#endif  // WUZO_PLATFORM_EDIT_CONTROL_H_
