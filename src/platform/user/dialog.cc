/*
 * Runs modal dialogs from templates. Both entry points parse the template into a DialogTemplate,
 * then RunDialog creates a window of a private class and records a stack-held DialogState for it
 * in a map keyed by HWND. It sends WM_INITDIALOG and pumps messages until EndDialog marks the
 * state ended or the window is gone. DialogClassProc passes messages to the DLGPROC only once
 * `initialized` is set. The map and every state are shared under g_dialogs_lock. Messages with no
 * window go to a per-thread hook set through SetThreadMessageHook.
 */
#include "platform/user/dialog.h"

#include <map>
#include <mutex>

#include "platform/kernel/builtin_resource.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/kernel/module.h"
#include "platform/gdi/text.h"
#include "platform/user/window.h"

namespace {

const WCHAR kDialogClass[] = u"Wuzo_Dialog";
// A template handed over without its size is read up to this many bytes;
// reading stops at its real end.
const size_t kTemplateReadLimit = 0x10000;

struct DialogState {
  DLGPROC proc = nullptr;
  // The state is recorded only after CreateWindowExW returns, so messages sent during creation
  // never reach the DLGPROC.
  bool initialized = false;  // WM_INITDIALOG has been sent
  bool ended = false;
  INT_PTR result = 0;
};

// The running modal dialogs, by window.
std::mutex g_dialogs_lock;
std::map<HWND, DialogState*>& Dialogs() {
  static auto* dialogs = new std::map<HWND, DialogState*>;
  return *dialogs;
}

struct HookSlot {
  platform::ThreadMessageHook hook = nullptr;
  void* context = nullptr;
};
thread_local HookSlot g_hook;

// Copies the DLGPROC under the lock and calls it outside the lock, so the DLGPROC can call
// EndDialog, which takes the same lock. A nonzero return becomes the result; zero falls through to
// DefWindowProcW.
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DLGPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_dialogs_lock);
    auto it = Dialogs().find(hwnd);
    if (it != Dialogs().end() && it->second->initialized) proc = it->second->proc;
  }
  if (proc) {
    INT_PTR handled = proc(hwnd, message, wparam, lparam);
    if (handled) return handled;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterDialogClass() {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpfnWndProc = DialogClassProc;
    wc.lpszClassName = kDialogClass;
    RegisterClassW(&wc);
    return true;
  }();
  (void)registered;
}

// The dialog base units of a template font: the average width of the 52
// letters, rounded, and the font's height.
SIZE BaseUnits(const platform::DialogTemplate& dialog) {
  SIZE units{4, 8};  // one pixel per unit when there is no font to measure
  if (dialog.font_face.empty()) return units;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  LOGFONTW lf{};
  // Converts points to pixels, rounded: 8 points at 96 dpi gives (768 + 36) / 72 = 11. The
  // negative height requests the character height.
  lf.lfHeight = -static_cast<LONG>((dialog.font_points * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
  lf.lfWeight = FW_NORMAL;
  // Cut to LF_FACESIZE - 1 units so the zero left by lf{} still ends the name.
  std::u16string face = dialog.font_face.substr(0, LF_FACESIZE - 1);
  face.copy(lf.lfFaceName, face.size());
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  static const WCHAR kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  TEXTMETRICW metrics{};
  if (GetTextExtentPoint32W(dc, kLetters, 52, &extent) && GetTextMetricsW(dc, &metrics) &&
      extent.cx > 0 && metrics.tmHeight > 0) {
    // If the 52 letters are 312 pixels wide, 312 / 26 = 12 and (12 + 1) / 2 = 6, which is the
    // average width of 6 rounded to nearest.
    units = SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return units;
}

// EndDialog writes `ended` under the same lock.
bool Ended(const DialogState& state) {
  std::lock_guard<std::mutex> hold(g_dialogs_lock);
  return state.ended;
}

INT_PTR RunDialog(HINSTANCE instance, const platform::DialogTemplate& dialog, HWND owner,
                  DLGPROC proc, LPARAM param) {
  // Templates naming a menu or a class of their own are not made here.
  if (dialog.menu_ordinal || !dialog.menu.empty() || dialog.class_ordinal ||
      !dialog.class_name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  RegisterDialogClass();
  // The dialog is placed relative to the client origin of the owner's top-level window.
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  POINT origin{0, 0};
  if (owner) ClientToScreen(owner, &origin);
  SIZE units = BaseUnits(dialog);
  // Dialog units are quarter base widths and eighth base heights. With a base width of 6, cx 150
  // gives 225 pixels; with a height of 13, cy 90 gives 146.
  int x = origin.x + dialog.x * units.cx / 4;
  int y = origin.y + dialog.y * units.cy / 8;
  int width = dialog.cx * units.cx / 4;
  int height = dialog.cy * units.cy / 8;
  // WS_VISIBLE is removed so the window appears only after WM_INITDIALOG, through the ShowWindow
  // below.
  HWND hwnd = CreateWindowExW(dialog.ex_style, kDialogClass, dialog.title.c_str(),
                              dialog.style & ~static_cast<DWORD>(WS_VISIBLE), x, y, width, height,
                              owner, nullptr, instance, nullptr);
  if (!hwnd) return -1;

  // Lives in this call's stack frame. Its map entry is erased before returning, so no pointer to
  // it outlives the call.
  DialogState state;
  state.proc = proc;
  {
    std::lock_guard<std::mutex> hold(g_dialogs_lock);
    Dialogs()[hwnd] = &state;
    state.initialized = true;
  }
  // A nonzero return from WM_INITDIALOG gives the dialog window the focus.
  if (SendMessageW(hwnd, WM_INITDIALOG, 0, param) && IsWindow(hwnd)) SetFocus(hwnd);

  bool owner_was_enabled = false;
  bool quit = false;
  int quit_code = 0;
  // If the DLGPROC ended or destroyed the dialog during WM_INITDIALOG, the owner is never disabled
  // and the window never shown.
  if (!Ended(state) && IsWindow(hwnd)) {
    if (owner && IsWindowEnabled(owner)) {
      owner_was_enabled = true;
      EnableWindow(owner, FALSE);
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);
  }
  while (!Ended(state) && IsWindow(hwnd)) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    // WM_QUIT ends the loop. It is posted again after cleanup so the thread's outer loop also sees
    // it, and the dialog result is -1.
    if (got == 0) {
      quit = true;
      quit_code = static_cast<int>(msg.wParam);
      break;
    }
    if (!msg.hwnd) {
      // Thread messages would be lost in DispatchMessageW; the thread's
      // own loop sees them through its hook.
      HookSlot slot = g_hook;
      // A copy of the slot is used, so a hook that replaces itself does not change the pair being
      // called.
      if (slot.hook) slot.hook(msg, slot.context);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  // Enabled before the dialog goes, so the activation returns to the owner.
  if (owner_was_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  INT_PTR result;
  {
    std::lock_guard<std::mutex> hold(g_dialogs_lock);
    Dialogs().erase(hwnd);
    // The result is -1 when the window was destroyed without EndDialog, when GetMessageW failed,
    // or when a quit arrived.
    result = state.ended && !quit ? state.result : -1;
  }
  if (quit) PostQuitMessage(quit_code);
  return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner,
                                DLGPROC proc, LPARAM param) {
  platform::DialogTemplate dialog;
  // The size is unknown here, so the limit is passed as the size.
  if (!dialog_template ||
      !platform::ReadDialogTemplate(dialog_template, kTemplateReadLimit, &dialog)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunDialog(instance, dialog, owner, proc, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC proc,
                        LPARAM param) {
  HRSRC found = FindResourceW(instance, template_name, RT_DIALOG);
  // A missing resource returns -1 without setting an error here.
  if (!found) return -1;
  platform::DialogTemplate dialog;
  if (!platform::ReadDialogTemplate(LockResource(LoadResource(instance, found)),
                                    SizeofResource(instance, found), &dialog)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunDialog(instance, dialog, owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  {
    std::lock_guard<std::mutex> hold(g_dialogs_lock);
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    it->second->ended = true;
    it->second->result = result;
  }
  // Wakes the loop when it waits for a message.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

namespace platform {

ThreadMessageHook SetThreadMessageHook(ThreadMessageHook hook, void* context,
                                       void** previous_context) {
  // The slot is per thread. Returning the previous hook and, optionally, its context lets a caller
  // put them back.
  HookSlot previous = g_hook;
  g_hook = HookSlot{hook, context};
  if (previous_context) *previous_context = previous.context;
  return previous.hook;
}

}  // namespace platform
