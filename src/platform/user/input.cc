/*
 * Injects pen, key, text and wheel input into per-thread message queues, and keeps the focus,
 * capture, activation and foreground state those queues route by. Each injector picks its target
 * under the shared WaitLock from the foreground window's queue: the capture window, else a hit
 * test, for the pen, and the focus window, else the active window, for keys and text. It then
 * fills an MSG and posts it with PostInputLocked. Changes of state update the queue fields while
 * the lock is held, and the WM_ notifications are sent only after it is released, so window
 * procedures can call these functions again. The async key table is system-wide and is set when a
 * key is injected. GetKeyState reads the queue's own key_state.
 */
#include "platform/user/input.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/user/queue_state.h"
#include "platform/user/window.h"

namespace platform {

namespace {

// Both bounds are inclusive. A second down exactly 500 ms later, or exactly 4 pixels away on an
// axis, still pairs with the first.
const uint64_t kDoubleClickMs = 500;
const int kDoubleClickDistance = 4;

// Extended keys get bit 24 set in their key message lParam. The range covers the page, end, home
// and arrow keys.
bool IsExtendedKey(UINT vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE ||
         vk == VK_RCONTROL || vk == VK_RMENU;
}

// The character a US keyboard gives for `vk` with the current modifiers.
WCHAR UsMapChar(UINT vk, bool shift, bool ctrl) {
  // Ctrl turns a letter into its control code, for example 'C' - 'A' + 1 = 3. Shift gives the
  // capital, which equals the virtual key code. Caps Lock is not consulted.
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<WCHAR>(vk - 'A' + 1);
    return static_cast<WCHAR>(shift ? vk : vk - 'A' + 'a');
  }
  // Ctrl with any key other than a letter gives no character.
  if (ctrl) return 0;
  // Indexed by digit, so Shift+'1' gives '!' and Shift+'0' gives ')'.
  static const char kShiftDigits[] = ")!@#$%^&*(";
  if (vk >= '0' && vk <= '9') return static_cast<WCHAR>(shift ? kShiftDigits[vk - '0'] : vk);
  // Numpad digits ignore Shift.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return u' ';
    case VK_RETURN:
      return u'\r';
    case VK_BACK:
      return 8;
    case VK_TAB:
      return u'\t';
    case VK_ESCAPE:
      return 27;
    case 0xBA:
      return shift ? u':' : u';';
    case 0xBB:
      return shift ? u'+' : u'=';
    case 0xBC:
      return shift ? u'<' : u',';
    case 0xBD:
      return shift ? u'_' : u'-';
    case 0xBE:
      return shift ? u'>' : u'.';
    case 0xBF:
      return shift ? u'?' : u'/';
    default:
      return 0;
  }
}

// Only the 0x80 bit is read, and it means the key is down.
bool AsyncDownLocked(BYTE vk) { return (SystemLocked().async_keys[vk] & 0x80) != 0; }

// Only the left button is tracked. Shift and Control come from the async table, not from the
// queue's key state.
WPARAM MouseKeysLocked(bool button_down) {
  WPARAM keys = button_down ? MK_LBUTTON : 0;
  if (AsyncDownLocked(VK_SHIFT)) keys |= MK_SHIFT;
  if (AsyncDownLocked(VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

// Any disabled window up the parent chain counts, including the window itself.
bool DisabledChainLocked(Window* w) {
  for (; w; w = FindWindowLocked(w->parent)) {
    if (w->style & WS_DISABLED) return true;
  }
  return false;
}

// The queue of the thread in front, whose focus and capture get the input.
MessageQueue* ForegroundQueueLocked() {
  // The foreground handle can name a window that is already gone, and then no queue gets the
  // input.
  Window* w = FindWindowLocked(SystemLocked().foreground);
  return w ? w->queue.get() : nullptr;
}

HWND KeyTargetLocked() {
  MessageQueue* q = ForegroundQueueLocked();
  if (!q) return nullptr;
  // A focus handle whose window is gone falls back to the active window, and then to no target at
  // all.
  if (FindWindowLocked(q->focus)) return q->focus;
  if (FindWindowLocked(q->active)) return q->active;
  return nullptr;
}

void SetAsyncKeyLocked(BYTE vk, bool down) {
  BYTE* keys = SystemLocked().async_keys;
  auto set = [&](BYTE key) {
    // Only the down bit changes. The other bits of the entry are kept.
    keys[key] = down ? static_cast<BYTE>(keys[key] | 0x80) : static_cast<BYTE>(keys[key] & ~0x80);
  };
  set(vk);
  // Either sided key also sets or clears the generic code, so the generic entry follows the last
  // sided change.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL);
  if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU);
}

// Makes `hwnd` (a window of the calling thread, or null) the thread's active
// window and the foreground window.
HWND Activate(HWND hwnd, WORD how) {
  HWND old;
  {
    WaitGuard lock(WaitLock());
    WindowSystem& sys = SystemLocked();
    std::shared_ptr<MessageQueue> queue = CurrentQueueLocked();
    if (hwnd) {
      Window* w = FindWindowLocked(hwnd);
      // Only a window on the calling thread's queue can be activated here.
      if (!w || w->queue != queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      while (w->parent) w = FindWindowLocked(w->parent);
      // A window on its way out is never made active again.
      if (w->destroying) return nullptr;
      hwnd = w->hwnd;
    }
    old = queue->active;
    // The foreground moves even when the active window stays the same. Clearing activation drops
    // the foreground only if it was this thread's active window.
    if (hwnd) sys.foreground = hwnd;
    if (!hwnd && sys.foreground == old) sys.foreground = nullptr;
    // When nothing changes, no message is sent.
    if (old == hwnd) return old;
    queue->active = hwnd;
    if (hwnd) {
      // Activation raises the window within its band.
      auto& list = sys.top_levels;
      // Removing the window and inserting it again moves it to the front within its band.
      list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
      InsertTopLevelLocked(FindWindowLocked(hwnd));
    }
    NotifyWaitersLocked();
  }
  // Messages go out after the lock is released: first to the old window, then to the new one.
  // IsWindow is checked again because a handler may destroy either window.
  if (old && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd && IsWindow(hwnd)) {
    SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
  } else if (!hwnd) {
    // With no active window left, the thread's focus is cleared as well.
    SetFocus(nullptr);
  }
  return old;
}

}  // namespace

// Moves the input state off a window: a capture or focus held by the window or any window inside
// it, and the thread's activation if the window holds it. The state is computed under the lock,
// and the messages are sent after the lock is released.
void DetachInputStateFrom(HWND hwnd) {
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND focus_to = nullptr;
  bool was_active = false;
  HWND next_active = nullptr;
  {
    WaitGuard lock(WaitLock());
    WindowSystem& sys = SystemLocked();
    Window* w = FindWindowLocked(hwnd);
    if (!w) return;
    MessageQueue* q = w->queue.get();
    // The check is true when hwnd is the capture window or one of its ancestors.
    if (q->capture && IsSelfOrAncestorLocked(hwnd, q->capture)) {
      capture = q->capture;
      q->capture = nullptr;
    }
    if (q->focus && IsSelfOrAncestorLocked(hwnd, q->focus)) {
      focus = q->focus;
      // Focus is not cleared here. The later SetFocus to the parent sends the kill and set
      // messages, and a top-level window has no parent, so the focus is simply cleared.
      focus_to = w->parent;
    }
    if (q->active == hwnd) {
      was_active = true;
      // Only a window a user could activate takes over: never a bar that
      // must not take the focus, else focus and activation bounce between it
      // and the window going away.
      auto can_take = [&](Window* t) {
        return t && t->hwnd != hwnd && t->queue == w->queue && (t->style & WS_VISIBLE) &&
               !(t->style & WS_DISABLED) && !(t->ex_style & WS_EX_NOACTIVATE) &&
               !t->destroying && t->owner != hwnd;
      };
      Window* owner = FindWindowLocked(w->owner);
      // The owner is tried first. Otherwise the first eligible window in top_levels order takes
      // over.
      if (can_take(owner)) {
        next_active = owner->hwnd;
      } else {
        for (HWND top : sys.top_levels) {
          if (can_take(FindWindowLocked(top))) {
            next_active = top;
            break;
          }
        }
      }
    }
  }
  // Sent with lParam 0, because the capture goes to no window.
  if (capture) SendMessageW(capture, WM_CAPTURECHANGED, 0, 0);
  if (focus) SetFocus(focus_to);
  // When no window qualifies, Activate(nullptr) clears the foreground and the focus.
  if (was_active) Activate(next_active, WA_ACTIVE);
}

void InjectPen(PenAction action, POINT pt) {
  HWND activate = nullptr;
  {
    WaitGuard lock(WaitLock());
    WindowSystem& sys = SystemLocked();
    // The button state to report: down for kDown, up for kUp, and the current pen state for kMove.
    bool down_now = action != PenAction::kUp && (action == PenAction::kDown || sys.pen_down);
    if (action == PenAction::kDown) sys.pen_down = true;
    if (action == PenAction::kUp) sys.pen_down = false;
    // The async left-button entry mirrors the pen, so GetAsyncKeyState(VK_LBUTTON) follows it.
    sys.async_keys[VK_LBUTTON] = sys.pen_down ? 0x80 : 0;
    MessageQueue* front = ForegroundQueueLocked();
    // Only the capture of the foreground queue counts, and only while its window exists.
    HWND capture = front && FindWindowLocked(front->capture) ? front->capture : nullptr;
    HWND target = capture ? capture : HitTestLocked(pt, false);
    Window* w = FindWindowLocked(target);
    if (!w) return;
    // A capture window gets the pen even when it or a parent is disabled.
    if (target != capture && DisabledChainLocked(w)) return;
    POINT origin = ScreenOriginLocked(w);
    QueuedInput in;
    in.msg.hwnd = target;
    in.msg.wParam = MouseKeysLocked(down_now);
    // lParam is relative to the window's origin. For example, the point 150,30 over a child whose
    // origin is 100,0 arrives as 50,30.
    in.msg.lParam = MAKELPARAM(pt.x - origin.x, pt.y - origin.y);
    in.msg.time = static_cast<DWORD>(NowMs());
    in.msg.pt = pt;
    switch (action) {
      case PenAction::kDown: {
        uint64_t now = NowMs();
        // A double click needs the class style, the same target as the last down, and a down
        // within the time and distance bounds.
        bool dbl = (w->cls->wc.style & CS_DBLCLKS) && sys.last_down_hwnd == target &&
                   now - sys.last_down_ms <= kDoubleClickMs &&
                   std::abs(pt.x - sys.last_down_pt.x) <= kDoubleClickDistance &&
                   std::abs(pt.y - sys.last_down_pt.y) <= kDoubleClickDistance;
        in.msg.message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        // A double click ends the sequence: a third tap is a plain down.
        sys.last_down_hwnd = dbl ? nullptr : target;
        sys.last_down_ms = now;
        sys.last_down_pt = pt;
        // Activation is decided for the top-level window, whichever child was hit.
        Window* root = w;
        while (root->parent) root = FindWindowLocked(root->parent);
        // Click activation runs here when the injecting thread owns the
        // window (the UI thread driving its own input).
        if (root->hwnd != root->queue->active && !(root->ex_style & WS_EX_NOACTIVATE) &&
            root->queue == CurrentQueueLocked()) {
          activate = root->hwnd;
        }
        break;
      }
      case PenAction::kMove:
        in.msg.message = WM_MOUSEMOVE;
        break;
      case PenAction::kUp:
        in.msg.message = WM_LBUTTONUP;
        break;
    }
    PostInputLocked(w->queue.get(), in);
  }
  // This runs after the input was posted and the lock released. On the calling thread, the
  // activation messages are therefore sent before the queued button down is dispatched.
  if (activate) Activate(activate, WA_CLICKACTIVE);
}

void InjectKeyWithChar(UINT vk, bool down, WCHAR ch) {
  WaitGuard lock(WaitLock());
  WindowSystem& sys = SystemLocked();
  BYTE key = static_cast<BYTE>(vk);
  // The state before the update gives bit 30, so a repeated down is marked as having been down
  // already.
  bool was_down = AsyncDownLocked(key);
  SetAsyncKeyLocked(key, down);
  HWND target = KeyTargetLocked();
  Window* w = FindWindowLocked(target);
  if (!w) return;
  bool alt = AsyncDownLocked(VK_MENU);
  // Alt without Ctrl makes system key messages. Alt together with Ctrl gives plain key messages.
  bool sys_key = alt && !AsyncDownLocked(VK_CONTROL);
  QueuedInput in;
  in.msg.hwnd = target;
  in.msg.message = down ? (sys_key ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys_key ? WM_SYSKEYUP : WM_KEYUP);
  in.msg.wParam = vk;
  // For example, a second 'A' down with nothing else held gives 1 | 1 << 30. Any release also sets
  // bit 31.
  DWORD flags = 1;  // repeat count
  if (IsExtendedKey(vk)) flags |= 1u << 24;
  if (alt) flags |= 1u << 29;
  if (!down || was_down) flags |= 1u << 30;
  if (!down) flags |= 1u << 31;
  in.msg.lParam = static_cast<LPARAM>(flags);
  in.msg.time = static_cast<DWORD>(NowMs());
  // Only a down carries the character. A release never makes one.
  in.ch = down ? ch : 0;
  (void)sys;
  PostInputLocked(w->queue.get(), in);
}

void InjectKey(UINT vk, bool down) {
  WCHAR ch;
  {
    // The modifiers are read under the lock, and the lock is released before InjectKeyWithChar
    // takes it again.
    WaitGuard lock(WaitLock());
    bool shift = AsyncDownLocked(VK_SHIFT);
    bool ctrl = AsyncDownLocked(VK_CONTROL);
    ch = UsMapChar(vk, shift, ctrl);
  }
  InjectKeyWithChar(vk, down, ch);
}

void InjectText(const WCHAR* text) {
  if (!text) return;
  WaitGuard lock(WaitLock());
  // The target is chosen once for the whole string.
  Window* w = FindWindowLocked(KeyTargetLocked());
  if (!w) return;
  // Queued with the keys, so text keeps its place among key strokes.
  for (; *text; ++text) {
    QueuedInput in;
    // Each UTF-16 unit becomes its own WM_CHAR with lParam 1, so a surrogate pair arrives as two
    // messages.
    in.msg = MSG{w->hwnd, WM_CHAR, *text, 1, static_cast<DWORD>(NowMs()), {0, 0}};
    PostInputLocked(w->queue.get(), in);
  }
}

void InjectWheel(int delta, POINT pt) {
  WaitGuard lock(WaitLock());
  // The wheel goes to the focus window, not to the window under the point. lParam keeps the screen
  // point.
  Window* w = FindWindowLocked(KeyTargetLocked());
  if (!w) return;
  QueuedInput in;
  in.msg.hwnd = w->hwnd;
  in.msg.message = WM_MOUSEWHEEL;
  // The delta goes into the high word as a WORD, so a negative turn keeps its two's-complement
  // bits.
  in.msg.wParam = MAKEWPARAM(MouseKeysLocked(SystemLocked().pen_down), static_cast<WORD>(delta));
  in.msg.lParam = MAKELPARAM(pt.x, pt.y);
  in.msg.time = static_cast<DWORD>(NowMs());
  in.msg.pt = pt;
  PostInputLocked(w->queue.get(), in);
}

int RunUntilIdle() {
  int count = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Posting WM_QUIT again leaves it in the queue for an outer loop to see.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++count;
  }
  return count;
}

}  // namespace platform

using platform::WaitGuard;
using platform::Window;

HWND SetFocus(HWND hwnd) {
  if (hwnd && hwnd == GetFocus()) return hwnd;  // nothing changes, nothing is sent
  if (hwnd) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (!root) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A disabled window does not take the focus.
    if (!IsWindowEnabled(hwnd)) return nullptr;
    // Focusing a window of an inactive top-level window activates that root first, and that can
    // itself move the focus.
    if (GetActiveWindow() != root) platform::Activate(root, WA_ACTIVE);
  }
  HWND old;
  {
    WaitGuard lock(platform::WaitLock());
    std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
    // A window of another thread's queue is refused.
    if (hwnd && platform::FindWindowLocked(hwnd)->queue != queue) return nullptr;
    old = queue->focus;
    // Activation may already have made this window the focus, and then nothing more is sent.
    if (old == hwnd) return old;
    queue->focus = hwnd;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // A WM_KILLFOCUS handler may have moved the focus elsewhere. In that case WM_SETFOCUS is not
  // sent.
  if (hwnd && IsWindow(hwnd) && GetFocus() == hwnd) {
    SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() {
  WaitGuard lock(platform::WaitLock());
  return platform::CurrentQueueLocked()->focus;
}

HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    WaitGuard lock(platform::WaitLock());
    std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
    platform::Window* w = platform::FindWindowLocked(hwnd);
    // A null hwnd is allowed. It clears the capture as ReleaseCapture does, but returns the old
    // window.
    if (hwnd && (!w || w->queue != queue)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    old = queue->capture;
    queue->capture = hwnd;
  }
  // Setting the capture again on the same window sends nothing.
  if (old && old != hwnd && IsWindow(old)) {
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    WaitGuard lock(platform::WaitLock());
    std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
    old = queue->capture;
    queue->capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  WaitGuard lock(platform::WaitLock());
  return platform::CurrentQueueLocked()->capture;
}

HWND SetActiveWindow(HWND hwnd) { return platform::Activate(hwnd, WA_ACTIVE); }

HWND GetActiveWindow() {
  WaitGuard lock(platform::WaitLock());
  return platform::CurrentQueueLocked()->active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  // A handle that is not local is handed on to RemoteSetForeground.
  if (!platform::IsLocalHandle(hwnd)) return platform::RemoteSetForeground(hwnd) ? TRUE : FALSE;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) return FALSE;
  {
    WaitGuard lock(platform::WaitLock());
    platform::Window* w = platform::FindWindowLocked(root);
    if (!w) return FALSE;
    if (w->queue != platform::CurrentQueueLocked()) {
      // Another thread's window comes to the front; its thread's own
      // activation state stays as that thread left it.
      platform::SystemLocked().foreground = root;
      platform::NotifyWaitersLocked();
      return TRUE;
    }
  }
  platform::Activate(root, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() {
  WaitGuard lock(platform::WaitLock());
  return platform::SystemLocked().foreground;
}

SHORT GetKeyState(int vk) {
  WaitGuard lock(platform::WaitLock());
  BYTE state = platform::CurrentQueueLocked()->key_state[vk & 0xFF];
  // A down key gives a negative SHORT. For example, state 0x81 gives 0xFF81: down with the toggle
  // bit set.
  SHORT result = (state & 0x80) ? static_cast<SHORT>(0xFF80) : 0;
  return static_cast<SHORT>(result | (state & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  WaitGuard lock(platform::WaitLock());
  // Only the down bit is reported, as 0x8000. The table keeps no toggle for this call.
  return (platform::SystemLocked().async_keys[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}
