// Private window messages the shell's windows receive from contact
// synchronisation and from a second program instance, and the main window's
// class and title by which that instance finds it.
#ifndef WUZO_SHELL_MAIN_WINDOW_MESSAGES_H_
#define WUZO_SHELL_MAIN_WINDOW_MESSAGES_H_

#include "contact/sync_messages.h"
#include "platform/win_types.h"

namespace shell {

// The contact synchronisations' messages (contact/sync_messages.h).
using contact::kMsgLocalSyncStarted;
using contact::kMsgLocalSyncProgress;
using contact::kMsgLocalSyncFinished;
// Posted by a second instance to the running main window.
inline constexpr UINT kMsgBringToFront = 0x806B;
// wParam: the contact's 32-bit identifier.
using contact::kMsgContactAdded;
using contact::kMsgContactUpdated;
using contact::kMsgContactDeleted;

// The size of a synchronisation result carried by WM_COPYDATA; any other
// size is ignored.
inline constexpr DWORD kSyncResultSize = 32;

// The main window's native class (also the single-instance mutex) and title.
inline constexpr char16_t kMainWindowClass[] = u"Wuzo_WidgetWin_0";
inline constexpr char16_t kMainWindowTitle[] = u"wuzo";

}  // namespace shell

#endif  // WUZO_SHELL_MAIN_WINDOW_MESSAGES_H_
