// platform/shell/: the phone shell: full screen and work area, tap-and-hold, the empty menu
// bar, the soft keyboard and the silent file operation.
//
// The phone shell's calls for full screen and activation, the work area, and
// the state of the shell's bars.
//
// The shell is started by Start(), which a program's entry calls as the
// phone starts its shell before any program, or else by the first call into
// it (any function of shell.h, sip.h, menubar.h or gesture.h): from then on
// its task bar, a dark band at the top of the screen, is shown while the task
// bar is visible, and the work area leaves it out. The bars are windows of
// the thread that first needed them, so that thread's message loop paints
// them. Started by Start(), the shell also keeps the phone's clock in the
// registry, as the phone's shell does (see Start()). The state is
// process-wide and every function is thread-safe.
#ifndef WUZO_PLATFORM_SHELL_H_
#define WUZO_PLATFORM_SHELL_H_

#include "platform/win_types.h"

// SHFullScreen flags; several may be combined.
#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

// A window's activation record: the caller zeroes it and sets cbSize once;
// SHHandleWMActivate keeps it up to date.
struct SHACTIVATEINFO {
  DWORD cbSize;
  HWND hwndLastFocus;
  UINT fSipUp : 1;
  UINT fSipOnDeactivation : 1;
  UINT fActive : 1;
  UINT fReserved : 29;
};
typedef SHACTIVATEINFO* PSHACTIVATEINFO;

// Shows or hides the task bar, the soft-keyboard button and the start icon.
// Showing or hiding the task bar changes the work area. FALSE (last error
// ERROR_INVALID_WINDOW_HANDLE) when `hwnd` is not a window; nothing changes
// then.
BOOL SHFullScreen(HWND hwnd, DWORD state);

// Called with a window's WM_ACTIVATE parameters. On deactivation it records
// the focused window when it lies inside `hwnd` and whether the soft keyboard
// is up; on activation it gives the focus back to that window while it is
// still `hwnd` or one of its children, and brings the soft keyboard back when
// it was up. FALSE when `info` is null or its cbSize is not
// sizeof(SHACTIVATEINFO).
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wparam, LPARAM lparam, SHACTIVATEINFO* info,
                        DWORD flags);

// SystemParametersInfoW: only the work area.
#define SPI_SETWORKAREA 47
#define SPI_GETWORKAREA 48
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// SPI_GETWORKAREA copies the work area into the RECT at `pv`;
// SPI_SETWORKAREA sets it from the RECT at `pv` (null: the whole screen).
// `win_ini` is accepted and ignored: no window here is told of the change.
// Other actions, and a null `pv` for SPI_GETWORKAREA, fail with
// ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID pv, UINT win_ini);

namespace platform {
namespace shell {

// Where the shell keeps the time of the minute, under HKEY_LOCAL_MACHINE.
constexpr char16_t kDateTimeKey[] = u"System\\State\\DateTime";
constexpr char16_t kTimeValue[] = u"Time";

// Starts the shell, as the phone's shell runs before any program does: its
// task bar shows and the work area leaves it out, so a window placed by
// default lies below the bar. It also starts the shell's clock: the local
// time of the minute (a FILETIME) is written to kTimeValue of
// HKEY_LOCAL_MACHINE\kDateTimeKey now and at the start of every minute, so
// that watchers of the value (registry_notify.h) follow the time. The bars
// and the clock become windows of the calling thread, whose message loop
// then paints the bars and keeps the time. Later calls find it started. (A
// shell started by a first call of another function keeps no clock: tests
// of single calls write no registry.)
void Start();

// Bar sizes in pixels for the current screen (doubled on high-resolution
// screens).
int TaskBarHeight();
int MenuBarHeight();
int SipHeight();

struct ShellState {
  bool task_bar_visible;
  bool sip_button_visible;
  bool start_icon_visible;
  bool sip_up;
  int menu_bars;  // menu-bar windows that exist
};

// The shell's state as the shell sees it now.
ShellState State();

// Back to a shell that was never started: the bars' windows are destroyed
// (when they belong to the calling thread), the work area is the screen again
// and the testing switches are off.
void ResetForTesting();

}  // namespace shell
}  // namespace platform

#endif  // WUZO_PLATFORM_SHELL_H_
