// Names the shell's processes share: the single-instance mutex of the
// user-interface process (the same text as its main window's class), the
// mutex a contact synchronisation process holds while it runs, and the one
// an update's install or recovery holds.
#ifndef WUZO_SHELL_SHELL_NAMES_H_
#define WUZO_SHELL_SHELL_NAMES_H_

namespace shell {

inline constexpr char16_t kSingleInstanceMutexName[] = u"Wuzo_WidgetWin_0";
inline constexpr char16_t kSyncMutexName[] = u"wuzo_sync";
inline constexpr char16_t kUpdateMutexName[] = u"wuzo_update";

}  // namespace shell

#endif  // WUZO_SHELL_SHELL_NAMES_H_
