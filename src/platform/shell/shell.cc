/*
 * Keeps the shell's process-wide bar state behind one mutex and turns it into windows: ApplyBars
 * reads the state under the lock, then sets the work area and shows, moves or hides the task bar
 * and soft-keyboard windows with the lock released. BarWindow makes each bar window lazily on the
 * thread that first needs it, and Start adds a hidden clock window whose timer rewrites the
 * current minute in the registry. SHFullScreen and SHHandleWMActivate start the shell before they
 * edit or read the state; SystemParametersInfoW touches only the work area.
 */
#include "platform/shell/shell.h"

#include <algorithm>

#include "platform/kernel/clock.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/kernel/module.h"
#include "platform/display/screen.h"
#include "platform/shell/shell_state.h"
#include "platform/shell/sip.h"
#include "platform/storage/registry.h"
#include "platform/user/window.h"

namespace platform {
namespace shell {

namespace {

const WCHAR kTaskBarClass[] = u"Wuzo_ShellTaskBar";
const WCHAR kSipClass[] = u"Wuzo_ShellSip";
const WCHAR kClockClass[] = u"Wuzo_ShellClock";
// The only timer id ClockProc acts on.
const UINT_PTR kMinuteTimer = 1;

const COLORREF kTaskBarColor = RGB(0x20, 0x24, 0x2c);
const COLORREF kStartIconColor = RGB(0x3c, 0x8c, 0xe6);

// Handles WM_PAINT alone: fills the bar and, when the start icon is visible, a square inset by a
// fifth of the bar's height; for a 26-pixel bar the inset is 5 and the icon is {5, 5, 21, 21}.
LRESULT CALLBACK TaskBarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
  bool start_icon;
  {
    // The flag is copied under the lock so the painting itself runs without it.
    std::lock_guard<std::mutex> hold(BarsLock());
    start_icon = BarsLocked().start_icon_visible;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolidRect(dc, client, kTaskBarColor);
  if (start_icon) {
    int inset = client.bottom / 5;
    RECT icon{inset, inset, client.bottom - inset, client.bottom - inset};
    FillSolidRect(dc, icon, kStartIconColor);
  }
  EndPaint(hwnd, &ps);
  return 0;
}

// Writes the local time of the current minute (a FILETIME) where the
// phone's shell keeps it, and sets `clock`'s timer to the next minute's
// start. Watchers of the value hear of each new minute.
void WriteMinute(HWND clock) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // A leap second counts as the minute's last.
  const UINT into_minute = std::min<UINT>(now.wSecond, 59) * 1000u + now.wMilliseconds;
  const UINT to_next_minute = 60000u - into_minute;
  // Zeroing seconds and milliseconds makes the FILETIME the minute's start, so every write within
  // one minute stores the same data.
  now.wSecond = 0;
  now.wMilliseconds = 0;
  FILETIME minute{};
  HKEY key = nullptr;
  // When the conversion or the key fails nothing is written, but the timer is still set, so the
  // next minute tries again.
  if (SystemTimeToFileTime(&now, &minute) &&
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDateTimeKey, 0, nullptr, 0, 0, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    RegSetValueExW(key, kTimeValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&minute),
                   sizeof(minute));
    RegCloseKey(key);
  }
  // Each tick runs WriteMinute again, which sets the timer for the start of the following minute.
  SetTimer(clock, kMinuteTimer, to_next_minute, nullptr);
}

LRESULT CALLBACK ClockProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Other messages and other timer ids go to the default procedure.
  if (message != WM_TIMER || wparam != kMinuteTimer)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  WriteMinute(hwnd);
  return 0;
}

void RegisterClasses() {
  // The function-local static runs the lambda once, even when several threads arrive together; the
  // three classes share the module handle and registration results are not checked.
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpfnWndProc = TaskBarProc;
    wc.lpszClassName = kTaskBarClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = SipWindowProc;
    wc.lpszClassName = kSipClass;
    RegisterClassW(&wc);
    wc.lpfnWndProc = ClockProc;
    wc.lpszClassName = kClockClass;
    RegisterClassW(&wc);
    return true;
  }();
  (void)registered;
}

// The bar window in `*slot`, made on the calling thread when there is none.
HWND BarWindow(HWND Bars::*slot, LPCWSTR class_name) {
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    // The member pointer picks the slot: task_bar, sip or clock.
    HWND existing = BarsLocked().*slot;
    // A stored handle whose window was destroyed is not reused; a new window is made.
    if (existing && IsWindow(existing)) return existing;
  }
  // The window is made with the lock released, so two threads can both get this far; the second
  // check below decides which window is kept.
  RegisterClasses();
  // Topmost and never activated, so the bars lie over every application
  // window without taking the focus from it.
  HWND made = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, class_name,
                              nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  std::lock_guard<std::mutex> hold(BarsLock());
  HWND& stored = BarsLocked().*slot;
  if (stored && IsWindow(stored)) {
    // Another thread made one meanwhile; ours is never shown.
    PostMessageW(made, WM_CLOSE, 0, 0);
    return stored;
  }
  // A failed creation stores and returns null; PlaceBar then does nothing and the next call tries
  // again.
  stored = made;
  return made;
}

void PlaceBar(HWND Bars::*slot, LPCWSTR class_name, bool visible, const RECT& rect) {
  HWND hwnd;
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    hwnd = BarsLocked().*slot;
  }
  // Hiding never creates a window: a bar that was never shown stays absent.
  if (!visible) {
    if (hwnd && IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
    return;
  }
  hwnd = BarWindow(slot, class_name);
  if (!hwnd) return;
  // HWND_TOPMOST puts the bar back above other topmost windows; SWP_NOACTIVATE leaves the focus
  // where it is.
  SetWindowPos(hwnd, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Repaints even when the rectangle is unchanged, so a start-icon change shows; no erase is
  // needed since TaskBarProc fills the whole client area.
  InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

std::mutex& BarsLock() {
  // Never deleted, so the lock stays usable during exit.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Every use in this file holds BarsLock while it reads or writes the returned state.
Bars& BarsLocked() {
  static Bars* bars = new Bars;
  return *bars;
}

// A brush is made for each fill and deleted right after.
void FillSolidRect(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

int TaskBarHeight() { return IsHighResolutionScreen() ? 52 : 26; }
int MenuBarHeight() { return IsHighResolutionScreen() ? 52 : 26; }
int SipHeight() { return IsHighResolutionScreen() ? 160 : 80; }

// Example: a 240 by 320 low-resolution screen gives bottom 294 and the rectangle {0, 214, 240,
// 294}.
RECT SipRectLocked(const Bars&) {
  // Always above the menu bar's band: a text field reads the rectangle before
  // it creates its menu bar, and must get the place the panel will take.
  SIZE screen = ScreenSize();
  int bottom = screen.cy - MenuBarHeight();
  return RECT{0, bottom - SipHeight(), screen.cx, bottom};
}

void EnsureStarted() {
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    // The flag is set under the lock, so only the first caller goes on to ApplyBars.
    if (BarsLocked().started) return;
    BarsLocked().started = true;
  }
  ApplyBars();
}

void Start() {
  EnsureStarted();
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    HWND clock = BarsLocked().clock;
    // A running clock means Start already ran; the clock is made only once.
    if (clock && IsWindow(clock)) return;
  }
  // The clock never shows; its window keeps the minute timer on this thread.
  if (HWND clock = BarWindow(&Bars::clock, kClockClass)) WriteMinute(clock);
}

void ApplyBars() {
  bool task_bar;
  bool sip;
  RECT sip_rect;
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    const Bars& bars = BarsLocked();
    // Before the shell starts, callers change only the flags; nothing is applied.
    if (!bars.started) return;
    task_bar = bars.task_bar_visible;
    sip = bars.sip_up;
    sip_rect = SipRectLocked(bars);
  }
  SIZE screen = ScreenSize();
  // With the task bar shown, the work area starts below its band; otherwise it is the whole
  // screen.
  SetWorkArea(RECT{0, task_bar ? TaskBarHeight() : 0, screen.cx, screen.cy});
  PlaceBar(&Bars::task_bar, kTaskBarClass, task_bar, RECT{0, 0, screen.cx, TaskBarHeight()});
  PlaceBar(&Bars::sip, kSipClass, sip, sip_rect);
}

ShellState State() {
  std::lock_guard<std::mutex> hold(BarsLock());
  const Bars& bars = BarsLocked();
  return ShellState{bars.task_bar_visible, bars.sip_button_visible, bars.start_icon_visible,
                    bars.sip_up, static_cast<int>(bars.menu_bars.size())};
}

void ResetForTesting() {
  // The state is swapped out under the lock and the windows are dealt with after it is released.
  Bars old;
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    old = BarsLocked();
    BarsLocked() = Bars();
  }
  // Windows of other threads cannot be destroyed from here; they stay hidden.
  for (HWND hwnd : {old.task_bar, old.sip, old.clock}) {
    // DestroyWindow fails for another thread's window; such a window is hidden when it still
    // exists.
    if (hwnd && !DestroyWindow(hwnd) && IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
  }
  for (HWND hwnd : old.menu_bars) DestroyWindow(hwnd);
  // An empty rectangle, the value SPI_SETWORKAREA uses for a null pv, makes the work area the
  // whole screen.
  SetWorkArea(RECT{});
}

}  // namespace shell
}  // namespace platform

using platform::shell::Bars;
using platform::shell::BarsLock;
using platform::shell::BarsLocked;

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  // Fails before starting the shell, so an invalid window changes nothing.
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  platform::shell::EnsureStarted();
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    Bars& bars = BarsLocked();
    // Hiding first, so a flag word asking for both shows.
    if (state & SHFS_HIDETASKBAR) bars.task_bar_visible = false;
    if (state & SHFS_SHOWTASKBAR) bars.task_bar_visible = true;
    if (state & SHFS_HIDESIPBUTTON) bars.sip_button_visible = false;
    if (state & SHFS_SHOWSIPBUTTON) bars.sip_button_visible = true;
    if (state & SHFS_HIDESTARTICON) bars.start_icon_visible = false;
    if (state & SHFS_SHOWSTARTICON) bars.start_icon_visible = true;
  }
  // Runs for every valid call, even one with no flag bits set.
  platform::shell::ApplyBars();
  return TRUE;
}

BOOL SHHandleWMActivate(HWND hwnd, WPARAM wparam, LPARAM, SHACTIVATEINFO* info, DWORD) {
  if (!info || info->cbSize != sizeof(SHACTIVATEINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::shell::EnsureStarted();
  // Read once, before any focus or soft-keyboard change below.
  bool sip_up = platform::shell::State().sip_up;
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // A focus outside `hwnd` is not recorded, and the earlier hwndLastFocus stays.
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) info->hwndLastFocus = focus;
    // Both bits come from the same reading of the soft keyboard's state.
    info->fSipOnDeactivation = sip_up ? 1 : 0;
    info->fSipUp = sip_up ? 1 : 0;
    info->fActive = 0;
    return TRUE;
  }
  info->fActive = 1;
  HWND last = info->hwndLastFocus;
  // The focus goes back only while the recorded window still exists and is `hwnd` or inside it.
  if (last && IsWindow(last) && (last == hwnd || IsChild(hwnd, last))) SetFocus(last);
  // The soft keyboard comes back once; clearing the bit stops a later activation from reopening it
  // unless a deactivation records it again.
  if (info->fSipOnDeactivation) {
    SipShowIM(SIPF_ON);
    info->fSipOnDeactivation = 0;
  }
  // Read again after SipShowIM, so fSipUp reports the state that call left.
  info->fSipUp = platform::shell::State().sip_up ? 1 : 0;
  return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pv, UINT) {
  switch (action) {
    case SPI_GETWORKAREA:
      // A null pv leaves the switch and fails with ERROR_INVALID_PARAMETER.
      if (!pv) break;
      *static_cast<RECT*>(pv) = platform::WorkArea();
      return TRUE;
    case SPI_SETWORKAREA:
      // A null pv becomes an empty rectangle, which stands for the whole screen.
      platform::SetWorkArea(pv ? *static_cast<const RECT*>(pv) : RECT{});
      return TRUE;
  }
  // Any other action reaches here.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
