// Names the shell's processes share: the single-instance mutex of the
// user-interface process (the same text as its main window's class), and
// the mutex a contact synchronisation process holds while it runs.
#ifndef WUZO_SHELL_SHELL_NAMES_H_
#define WUZO_SHELL_SHELL_NAMES_H_

namespace shell {

inline constexpr char16_t kSingleInstanceMutexName[] = u"Wuzo_WidgetWin_0";
inline constexpr char16_t kSyncMutexName[] = u"wuzo_sync";

}  // namespace shell

#endif  // WUZO_SHELL_SHELL_NAMES_H_
