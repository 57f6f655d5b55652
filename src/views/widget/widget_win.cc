/*
 * WidgetWin is a Widget over a native window. Init makes the root view, then the window, then
 * SetUpNativeWindow attaches the focus manager, root-view property, pump observer and tooltip
 * manager. Messages go from OnWndProc through ProcessMessageMap, which turns mouse, key, paint,
 * size and focus messages into root view calls and uses msg_handled_ to decide whether
 * DefWindowProcW also runs. Paints the root view schedules are flushed after each message the UI
 * pump dispatches. Close defers destruction to a posted task holding a shared slot that the
 * destructor nulls.
 */
#include "views/widget/widget_win.h"

#include <set>
#include <string>

#include "app/theme_provider.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/win_util.h"
#include "platform/gdi/gdi_rect.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/kernel/thread.h"
#include "platform/user/window.h"
#include "views/event.h"
#include "views/widget/root_view.h"
#include "views/widget/tooltip_manager_win.h"
#include "views/window/window_win.h"

namespace views {

// Holds the RootView pointer on the widget's window; GetAllRootViews reads it from a window and
// all its descendants.
const char16_t kRootViewWindowProperty[] = u"__ROOT_VIEW__";

namespace {

// Undocumented non-client messages of other platforms' caption drawing.
const UINT kNCUAHDrawCaption = 0x00AE;
const UINT kNCUAHDrawFrame = 0x00AF;
// Private messages nothing sends.
const UINT kPrivateMessage8003 = 0x8003;
const UINT kPrivateMessage03FD = 0x03FD;

// The halves are read as signed 16-bit values, so a low word of 65526 gives x = -10, which is a
// point left of the client area.
POINT PointFromLParam(LPARAM l_param) {
  return POINT{static_cast<SHORT>(LOWORD(l_param)), static_cast<SHORT>(HIWORD(l_param))};
}

}  // namespace

// Destroys the widget's window, unless the widget went first.
class CloseWidgetTask : public base::Task {
 public:
  // The slot is shared with the widget, which writes null into it when destroyed; a task that runs
  // later then does nothing.
  explicit CloseWidgetTask(std::shared_ptr<WidgetWin*> slot) : slot_(std::move(slot)) {}
  void Run() override {
    if (WidgetWin* widget = *slot_) {
      // The flag is cleared before CloseNow, so a later Close can post again if the window still
      // exists.
      widget->close_pending_ = false;
      widget->CloseNow();
    }
  }

 private:
  std::shared_ptr<WidgetWin*> slot_;
};

// The slot points at this widget; each posted CloseWidgetTask keeps a copy, so the slot outlives
// the widget.
WidgetWin::WidgetWin() : close_slot_(std::make_shared<WidgetWin*>(this)) {}

WidgetWin::~WidgetWin() {
  // The observer is removed only if SetUpNativeWindow added it.
  if (observing_pump_) {
    if (base::MessageLoopForUI* loop = base::MessageLoopForUI::current()) loop->RemoveObserver(this);
  }
  // The close slot is nulled next, so a CloseWidgetTask still queued finds no widget.
  default_theme_provider_.reset();
  *close_slot_ = nullptr;
  root_view_.reset();
  focus_manager_.reset();
  tooltip_manager_.reset();
}

void WidgetWin::Init(HWND parent, const gfx::Rect& bounds) {
  // The root view exists before the native window is made; SetUpNativeWindow needs hwnd(), so it
  // runs after the window is created.
  GetRootView();
  app::WindowImpl::Init(parent, bounds);
  SetUpNativeWindow();
}

void WidgetWin::SetUpNativeWindow() {
  opaque_ = true;
  default_theme_provider_ = std::make_unique<DefaultThemeProvider>();
  MarkWindowForWheelReroute(hwnd());
  // Only non-child windows get a focus manager; for child widgets ActivationFocusRule returns at
  // once.
  if (!(window_style() & WS_CHILD)) focus_manager_ = std::make_unique<FocusManager>(this);
  SetRootViewProperty();
  // observing_pump_ records the registration so the destructor undoes it only then.
  if (base::MessageLoopForUI* loop = base::MessageLoopForUI::current()) {
    loop->AddObserver(this);
    observing_pump_ = true;
  }
  // The manager type follows the theme; with a native frame, DelayedTooltipManager resets the
  // remembered pointer on mouse leave.
  if (GetThemeProvider()->ShouldUseNativeFrame()) {
    tooltip_manager_ = std::make_unique<DelayedTooltipManager>(this);
  } else {
    tooltip_manager_ = std::make_unique<TooltipManagerWin>(this);
  }
  // The window takes no input-method text itself: native edits do.
}

void WidgetWin::SetContentsView(View* view) { GetRootView()->SetContentsView(view); }

// For the client area, the client origin is converted to screen coordinates. An origin at screen
// (100, 50) with a 200x300 client gives (100, 50, 200, 300).
void WidgetWin::GetBounds(gfx::Rect* out, bool including_frame) const {
  RECT rect;
  if (including_frame) {
    GetWindowRect(hwnd(), &rect);
    *out = gfx::Rect(rect);
    return;
  }
  GetClientRect(hwnd(), &rect);
  POINT origin{rect.left, rect.top};
  ClientToScreen(hwnd(), &origin);
  *out = gfx::Rect(origin.x, origin.y, rect.right - rect.left, rect.bottom - rect.top);
}

// Moves and sizes without activating and without changing the z-order.
void WidgetWin::SetBounds(const gfx::Rect& bounds) {
  ::SetWindowPos(hwnd(), nullptr, bounds.x(), bounds.y(), bounds.width(), bounds.height(),
               SWP_NOACTIVATE | SWP_NOZORDER);
}

// Reuses this widget's client-area bounds for position and size while passing other's window as
// the insert-after handle.
void WidgetWin::MoveAbove(Widget* other) {
  gfx::Rect bounds;
  GetBounds(&bounds, false);
  ::SetWindowPos(hwnd(), other->GetNativeView(), bounds.x(), bounds.y(), bounds.width(),
               bounds.height(), SWP_NOACTIVATE);
}

// Toggles only WS_EX_TOPMOST and leaves the other extended style bits as they are.
void WidgetWin::SetAlwaysOnTop(bool on_top) {
  DWORD style = window_ex_style();
  set_window_ex_style(on_top ? style | WS_EX_TOPMOST : style & ~static_cast<DWORD>(WS_EX_TOPMOST));
}

// Close hides the window at once and destroys it on a later loop turn. Calls made while a close is
// pending only hide again.
void WidgetWin::Close() {
  if (!IsWindow(hwnd())) return;
  Hide();
  if (close_pending_) return;
  base::MessageLoop* loop = base::MessageLoop::current();
  // Without a loop no later turn comes to destroy the window.
  if (!loop) {
    CloseNow();
    return;
  }
  // The flag is set before posting, so a second Close in the same turn posts no second task.
  close_pending_ = true;
  loop->PostTask(FROM_HERE, new CloseWidgetTask(close_slot_));
}

void WidgetWin::CloseNow() {
  if (hwnd() && IsWindow(hwnd())) DestroyWindow(hwnd());
}

void WidgetWin::Show() {
  if (IsWindow(hwnd())) ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
}

void WidgetWin::Hide() {
  // Hides the window without moving, sizing, activating or changing the z-order.
  if (!IsWindow(hwnd())) return;
  ::SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                   SWP_NOOWNERZORDER);
}

namespace {

// Carries the update rectangle, in screen coordinates, to RedrawChild through the enumeration's
// LPARAM.
struct ChildRedraw {
  RECT screen_rect;
};

// Subtracts the child's window origin: screen rect (110, 60, 150, 90) over a child at (100, 50)
// gives (10, 10, 50, 40). A child owned by this process is painted at once; any other is only
// invalidated.
BOOL RedrawChild(HWND child, LPARAM data) {
  const ChildRedraw* redraw = reinterpret_cast<const ChildRedraw*>(data);
  RECT window_rect;
  GetWindowRect(child, &window_rect);
  RECT rect = redraw->screen_rect;
  OffsetRect(&rect, -window_rect.left, -window_rect.top);
  DWORD process = 0;
  GetWindowThreadProcessId(child, &process);
  UINT flags = RDW_INVALIDATE | RDW_NOCHILDREN;
  if (process == GetCurrentProcessId()) flags |= RDW_UPDATENOW;
  RedrawWindow(child, &rect, nullptr, flags);
  // EnumerateChildWindows ignores this result, so the walk goes on regardless.
  return TRUE;
}

}  // namespace

// Redraws this window synchronously, then the same area of every descendant window, then clears
// the root view's paint rectangle. Nothing happens unless NeedsPainting(false) reports work and
// the window exists.
void WidgetWin::PaintNow(const gfx::Rect& update_rect) {
  if (!root_view_ || !root_view_->NeedsPainting(false) || !IsWindow(hwnd())) return;
  RECT rect = update_rect.ToRECT();
  RedrawWindow(hwnd(), &rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  ChildRedraw redraw{rect};
  // The client origin turns the rectangle into screen coordinates: origin (100, 50) moves (10, 10,
  // 50, 40) to (110, 60, 150, 90).
  POINT origin{0, 0};
  ClientToScreen(hwnd(), &origin);
  OffsetRect(&redraw.screen_rect, origin.x, origin.y);
  EnumerateChildWindows(hwnd(), &RedrawChild, reinterpret_cast<LPARAM>(&redraw));
  root_view_->ClearPaintRect();
}

// The root view is created lazily, on first use, through CreateRootView.
RootView* WidgetWin::GetRootView() {
  if (!root_view_) root_view_.reset(CreateRootView());
  return root_view_.get();
}

RootView* WidgetWin::CreateRootView() { return new RootView(this); }

bool WidgetWin::IsVisible() const { return IsWindowVisible(hwnd()) != FALSE; }

// Converts point to widget coordinates and makes view the mouse handler. It then runs the normal
// press path, which takes the capture if the root view accepts the press.
void WidgetWin::GenerateMousePressedForView(View* view, const gfx::Point& point) {
  gfx::Point widget_point(point);
  View::ConvertPointToWidget(view, &widget_point);
  GetRootView()->SetMouseHandler(view);
  ProcessMousePressed(POINT{widget_point.x(), widget_point.y()}, MK_LBUTTON, false);
}

TooltipManager* WidgetWin::GetTooltipManager() { return tooltip_manager_.get(); }

// Walks up from this window through its parents to find a window widget.
Window* WidgetWin::GetWindow() { return GetWindowFromNativeWindow(hwnd()); }

// A null value removes the property instead of storing null.
void WidgetWin::SetNativeWindowProperty(const char16_t* name, void* value) {
  if (value) {
    SetPropW(hwnd(), name, value);
  } else {
    RemovePropW(hwnd(), name);
  }
}

void* WidgetWin::GetNativeWindowProperty(const char16_t* name) { return GetPropW(hwnd(), name); }

void WidgetWin::SetRootViewProperty() { SetPropW(hwnd(), kRootViewWindowProperty, GetRootView()); }

BOOL WidgetWin::SetWindowPos(HWND insert_after, int x, int y, int width, int height, UINT flags) {
  DCHECK(::IsWindow(hwnd()));
  return ::SetWindowPos(hwnd(), insert_after, x, y, width, height, flags);
}

BOOL WidgetWin::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  DCHECK(::IsWindow(hwnd()));
  return ::MoveWindow(hwnd(), x, y, width, height, repaint);
}

// Walks up the parents from window; the GetParent(w) == w test stops the walk if a window names
// itself as parent. Otherwise the root view decides whether it hosts window.
bool WidgetWin::ContainsNativeView(HWND window) {
  for (HWND w = window; w; w = GetParent(w)) {
    if (w == hwnd()) return true;
    if (GetParent(w) == w) break;
  }
  return root_view_ && root_view_->HostsNativeWindow(window);
}

// Runs after each message the UI pump dispatches. When NeedsPainting(true) reports work, the
// scheduled rectangle is painted at once.
void WidgetWin::DidProcessMessage(const MSG& /*msg*/) {
  if (root_view_ && root_view_->NeedsPainting(true))
    PaintNow(root_view_->GetScheduledPaintRect());
}

View* WidgetWin::FindNextFocusableView(View* starting_view, bool reverse, Direction direction,
                                       bool check_starting_view,
                                       FocusTraversable** focus_traversable,
                                       View** focus_traversable_view) {
  return GetRootView()->FindNextFocusableView(starting_view, reverse, direction,
                                              check_starting_view, focus_traversable,
                                              focus_traversable_view);
}

bool WidgetWin::ProcessWindowMessage(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                     LRESULT& result, DWORD msg_map_id) {
  // Only map id 0 exists; any other id reports the message unhandled, so DefWindowProcW runs.
  if (msg_map_id != 0) return false;
  return RunMessageMap(window, message, w_param, l_param, result);
}

bool WidgetWin::RunMessageMap(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                              LRESULT& result) {
  // Nested messages must not disturb the flag of the message that sent them.
  bool saved = msg_handled_;
  bool handled = ProcessMessageMap(window, message, w_param, l_param, result);
  msg_handled_ = saved;
  return handled;
}

// Each entry sets the flag before its handler; a handler that clears it lets
// the message go on to later entries.
bool WidgetWin::ProcessMessageMap(HWND /*window*/, UINT message, WPARAM w_param, LPARAM l_param,
                                  LRESULT& result) {
  // Mouse messages go to the tooltip manager first. The flag is then cleared and the switch below
  // handles them as usual.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    msg_handled_ = true;
    if (tooltip_manager_) tooltip_manager_->OnMouse(message, w_param, l_param);
    result = 0;
    msg_handled_ = false;
  }
  // Decoded for every message but meaningful only for mouse messages, whose l_param holds client
  // coordinates.
  const POINT point = PointFromLParam(l_param);
  const UINT key_state = static_cast<UINT>(w_param);
  // The default is handled; any case that wants DefWindowProcW to run clears the flag.
  msg_handled_ = true;
  result = 0;
  switch (message) {
    case kPrivateMessage8003:
      msg_handled_ = false;
      break;
    // The caption and frame handlers clear the flag themselves, so these messages reach
    // DefWindowProcW.
    case kNCUAHDrawCaption:
      result = OnNCUAHDrawCaption(message, w_param, l_param);
      break;
    case kNCUAHDrawFrame:
      result = OnNCUAHDrawFrame(message, w_param, l_param);
      break;
    case WM_MOUSEWHEEL:
      result = OnMouseWheel(message, w_param, l_param);
      break;
    // OnActivate leaves the message unhandled; the focused view is restored later, in
    // ActivationFocusRule, after the default processing.
    case WM_ACTIVATE:
      OnActivate(LOWORD(w_param), HIWORD(w_param), reinterpret_cast<HWND>(l_param));
      break;
    // Handled with no action, so DefWindowProcW never sees it; WM_SYSCOMMAND and WM_TIMER below
    // are treated the same way.
    case WM_CANCELMODE:
      break;
    case WM_CAPTURECHANGED:
      OnCaptureChanged();
      break;
    // Close hides the window now and destroys it on a later loop turn.
    case WM_CLOSE:
      Close();
      break;
    case WM_COMMAND:
      OnCommand(HIWORD(w_param), LOWORD(w_param), reinterpret_cast<HWND>(l_param));
      break;
    // OnCreate stores the widget under kWidgetKey, where GetWidgetFromNativeView looks for it.
    case WM_CREATE:
      result = OnCreate(reinterpret_cast<CREATESTRUCTW*>(l_param));
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    // Returning 1 reports the background as erased, so no default erase happens before the root
    // view paints.
    case WM_ERASEBKGND:
      result = 1;
      break;
    // These are left to the default handling.
    case WM_EXITMENULOOP:
    case WM_HSCROLL:
    case WM_INITMENUPOPUP:
    case WM_MOVE:
    case WM_VSCROLL:
    case WM_WINDOWPOSCHANGED:
      msg_handled_ = false;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKeyDown(LOWORD(w_param), LOWORD(l_param), HIWORD(l_param));
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      OnKeyUp(LOWORD(w_param), LOWORD(l_param), HIWORD(l_param));
      break;
    // Reports focus moving from this window to the one in w_param; the flag is cleared so default
    // handling also runs.
    case WM_KILLFOCUS:
      NativeFocusNotifier::GetInstance()->OnNativeFocusChanged(hwnd(),
                                                               reinterpret_cast<HWND>(w_param));
      msg_handled_ = false;
      break;
    case WM_SETFOCUS:
      // The reverse move: from the window in w_param to this one.
      NativeFocusNotifier::GetInstance()->OnNativeFocusChanged(reinterpret_cast<HWND>(w_param),
                                                               hwnd());
      msg_handled_ = false;
      break;
    case WM_LBUTTONDBLCLK:
      ProcessMousePressed(point, key_state | MK_LBUTTON, true);
      break;
    case WM_LBUTTONDOWN:
      // Remembers the focused window so the release can tell whether the tap moved focus.
      focus_window_at_press_ = GetFocus();
      ProcessMousePressed(point, key_state | MK_LBUTTON, false);
      break;
    case WM_LBUTTONUP:
      ProcessMouseReleased(point, key_state | MK_LBUTTON);
      // A tap that moved the focus nowhere takes it from any native edit.
      if (GetFocus() == focus_window_at_press_)
        SetFocus(IsWindowEnabled(hwnd()) ? hwnd() : nullptr);
      break;
    case WM_MBUTTONDOWN:
      ProcessMousePressed(point, key_state | MK_MBUTTON, false);
      break;
    case WM_MBUTTONUP:
      ProcessMouseReleased(point, key_state | MK_MBUTTON);
      break;
    case WM_MBUTTONDBLCLK:
      ProcessMousePressed(point, key_state | MK_MBUTTON, true);
      break;
    case WM_MOUSEMOVE:
      // While this widget holds the capture with a button down, a move is a drag; otherwise it is
      // a plain move.
      if (has_capture_ && is_mouse_down_) {
        ProcessMouseDragged(point, key_state);
      } else {
        ProcessMouseMoved(point, key_state);
      }
      break;
    case WM_NOTIFY:
      if (tooltip_manager_) {
        bool handled = false;
        // With TooltipManagerWin, handled always comes back false, so DefWindowProcW answers
        // WM_NOTIFY.
        result = tooltip_manager_->OnNotify(static_cast<int>(w_param), l_param, &handled);
        msg_handled_ = handled;
      } else {
        msg_handled_ = false;
      }
      break;
    case WM_NCACTIVATE:
      result = OnNCActivate(static_cast<BOOL>(w_param));
      break;
    case WM_PAINT:
      // The HDC in w_param is ignored; the root view paints with hwnd().
      OnPaint(reinterpret_cast<HDC>(w_param));
      break;
    case WM_RBUTTONDBLCLK:
      ProcessMousePressed(point, key_state | MK_RBUTTON, true);
      break;
    case WM_RBUTTONDOWN:
      ProcessMousePressed(point, key_state | MK_RBUTTON, false);
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(key_state, point);
      break;
    case WM_SETICON:
      result = OnSetIcon(static_cast<UINT>(w_param), reinterpret_cast<HICON>(l_param));
      break;
    case WM_SETTEXT:
      result = OnSetText(reinterpret_cast<const WCHAR*>(l_param));
      break;
    case WM_SETTINGCHANGE:
      OnSettingChange(static_cast<UINT>(w_param), reinterpret_cast<const WCHAR*>(l_param));
      break;
    case WM_SYSCOMMAND:
      break;
    case WM_SIZE: {
      // The size is decoded but OnSize reads the client area itself.
      SIZE size{static_cast<SHORT>(LOWORD(l_param)), static_cast<SHORT>(HIWORD(l_param))};
      OnSize(static_cast<UINT>(w_param), size);
      break;
    }
    case WM_TIMER:
      break;
    // Reported handled with result 0 and returns before the flag is read.
    case kPrivateMessage03FD:
      result = 0;
      return true;
    default:
      msg_handled_ = false;
      break;
  }
  return msg_handled_;
}

// Runs the message map, falls back to DefWindowProcW, then applies the focus rule after default
// processing. The final message skips the focus rule because the widget may already be deleted.
LRESULT WidgetWin::OnWndProc(UINT message, WPARAM w_param, LPARAM l_param) {
  HWND window = hwnd();
  LRESULT result = 0;
  if (!ProcessWindowMessage(window, message, w_param, l_param, result, 0))
    result = DefWindowProcW(window, message, w_param, l_param);
  if (message == app::kFinalMessage) {
    // The object may be gone now.
    OnFinalMessage(window);
    return result;
  }
  ActivationFocusRule(message, w_param);
  return result;
}

// On activation the focused view is restored, or, if the window is disabled, on the next
// WM_ENABLE. On deactivation the focused view is stored and any pending restore is dropped.
void WidgetWin::ActivationFocusRule(UINT message, WPARAM w_param) {
  if (!focus_manager_) return;
  if (message == WM_ACTIVATE) {
    if (LOWORD(w_param) != WA_INACTIVE) {
      if (IsWindowEnabled(hwnd())) {
        focus_manager_->RestoreFocusedView();
      } else {
        restore_focus_when_enabled_ = true;
      }
    } else {
      restore_focus_when_enabled_ = false;
      focus_manager_->StoreFocusedView();
    }
  } else if (message == WM_ENABLE && restore_focus_when_enabled_) {
    restore_focus_when_enabled_ = false;
    focus_manager_->RestoreFocusedView();
  }
}

void WidgetWin::OnActivate(UINT /*action*/, BOOL /*minimized*/, HWND /*window*/) {
  SetMsgHandled(false);
}

LRESULT WidgetWin::OnNCUAHDrawCaption(UINT, WPARAM, LPARAM) {
  SetMsgHandled(false);
  return 0;
}

LRESULT WidgetWin::OnNCUAHDrawFrame(UINT, WPARAM, LPARAM) {
  SetMsgHandled(false);
  return 0;
}

void WidgetWin::OnCommand(UINT, int, HWND) { SetMsgHandled(false); }

// Stores the widget under kWidgetKey as soon as the window is created.
LRESULT WidgetWin::OnCreate(CREATESTRUCTW* /*create_struct*/) {
  SetPropW(hwnd(), kWidgetKey, static_cast<Widget*>(this));
  return 0;
}

void WidgetWin::OnPaint(HDC /*dc*/) { GetRootView()->OnPaint(hwnd()); }

// The message counts as handled only if a view used the key; otherwise DefWindowProcW gets it.
void WidgetWin::OnKeyDown(UINT key, UINT repeat_count, UINT flags) {
  SetMsgHandled(OnKeyEvent(true, key, repeat_count, flags));
}

void WidgetWin::OnKeyUp(UINT key, UINT repeat_count, UINT flags) {
  SetMsgHandled(OnKeyEvent(false, key, repeat_count, flags));
}

// Both properties are removed while the window still exists, so lookups by handle find no widget
// during teardown.
void WidgetWin::OnDestroy() {
  RemovePropW(hwnd(), kWidgetKey);
  RemovePropW(hwnd(), kRootViewWindowProperty);
}

LRESULT WidgetWin::OnNCActivate(BOOL) {
  SetMsgHandled(false);
  return 0;
}

void WidgetWin::OnRButtonUp(UINT flags, const POINT& point) {
  ProcessMouseReleased(point, flags | MK_RBUTTON);
}

LRESULT WidgetWin::OnSetIcon(UINT, HICON) {
  SetMsgHandled(false);
  return 0;
}

LRESULT WidgetWin::OnSetText(const WCHAR*) {
  SetMsgHandled(false);
  return 0;
}

void WidgetWin::OnSettingChange(UINT, const WCHAR*) { SetMsgHandled(false); }

// Ignores the message's size and reads the client area. It then places the root view at (0, 0)
// with that size and schedules a full repaint.
void WidgetWin::OnSize(UINT /*param*/, const SIZE& /*size*/) {
  SIZE client = GetClientAreaSize();
  GetRootView()->SetBounds(0, 0, client.cx, client.cy);
  GetRootView()->SchedulePaintAll();
}

SIZE WidgetWin::GetClientAreaSize() const {
  RECT rect;
  GetClientRect(hwnd(), &rect);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Deletes the widget only when delete_on_destroy_ is set; OnWndProc returns right after calling
// this.
void WidgetWin::OnFinalMessage(HWND /*window*/) {
  if (delete_on_destroy_) delete this;
}

// Any press resets move deduplication. Only when the root view accepts the press does the widget
// mark the button down and take the capture, once.
bool WidgetWin::ProcessMousePressed(const POINT& point, UINT flags, bool double_click) {
  last_mouse_event_was_move_ = false;
  int event_flags = Event::GetEventFlagsForMouseMessage(flags);
  if (double_click) event_flags |= Event::EF_IS_DOUBLE_CLICK;
  MouseEvent event(Event::ET_MOUSE_PRESSED, point.x, point.y, event_flags);
  if (!GetRootView()->OnMousePressed(event)) return false;
  is_mouse_down_ = true;
  if (!has_capture_) {
    SetCapture(hwnd());
    has_capture_ = true;
  }
  return true;
}

void WidgetWin::ProcessMouseDragged(const POINT& point, UINT flags) {
  last_mouse_event_was_move_ = false;
  MouseEvent event(Event::ET_MOUSE_DRAGGED, point.x, point.y,
                   Event::GetEventFlagsForMouseMessage(flags));
  GetRootView()->OnMouseDragged(event);
}

// The capture is released before the root view sees the release, and only if
// ReleaseCaptureOnMouseReleased agrees; is_mouse_down_ is cleared either way.
void WidgetWin::ProcessMouseReleased(const POINT& point, UINT flags) {
  last_mouse_event_was_move_ = false;
  MouseEvent event(Event::ET_MOUSE_RELEASED, point.x, point.y,
                   Event::GetEventFlagsForMouseMessage(flags));
  if (has_capture_ && ReleaseCaptureOnMouseReleased()) {
    has_capture_ = false;
    ReleaseCapture();
  }
  is_mouse_down_ = false;
  GetRootView()->OnMouseReleased(event, false);
}

// A move to the same screen point as the previous move is dropped. A press, drag or release in
// between clears last_mouse_event_was_move_, so the next move always goes through.
void WidgetWin::ProcessMouseMoved(const POINT& point, UINT flags) {
  gfx::Point screen(point.x, point.y);
  View::ConvertPointToScreen(GetRootView(), &screen);
  if (last_mouse_event_was_move_ && last_mouse_move_x_ == screen.x() &&
      last_mouse_move_y_ == screen.y()) {
    return;
  }
  last_mouse_event_was_move_ = true;
  last_mouse_move_x_ = screen.x();
  last_mouse_move_y_ = screen.y();
  MouseEvent event(Event::ET_MOUSE_MOVED, point.x, point.y,
                   Event::GetEventFlagsForMouseMessage(flags));
  GetRootView()->OnMouseMoved(event);
}

// Acts only if this widget took the capture; losing it mid-press cancels the root view's drag.
void WidgetWin::OnCaptureChanged() {
  if (!has_capture_) return;
  if (is_mouse_down_) GetRootView()->ProcessMouseDragCanceled();
  is_mouse_down_ = false;
  has_capture_ = false;
}

// A rerouted wheel message is finished here. Otherwise the signed high word of w_param is the
// delta (120 or -120 per notch), and the result is 0 if the root view used the event, else 1.
LRESULT WidgetWin::OnMouseWheel(UINT /*message*/, WPARAM w_param, LPARAM l_param) {
  if (RerouteMouseWheel(hwnd(), w_param, l_param)) return 0;
  POINT point = PointFromLParam(l_param);
  MouseWheelEvent event(static_cast<SHORT>(HIWORD(w_param)), point.x, point.y,
                        Event::GetEventFlagsForMouseMessage(LOWORD(w_param)));
  return GetRootView()->ProcessMouseWheelEvent(event) ? 0 : 1;
}

// The key goes to the focused view's root view if there is one, which may belong to another
// widget; otherwise it goes to this widget's root view.
bool WidgetWin::OnKeyEvent(bool pressed, UINT key, UINT repeat_count, UINT flags) {
  KeyEvent event(pressed ? Event::ET_KEY_PRESSED : Event::ET_KEY_RELEASED, static_cast<int>(key),
                 Event::GetEventFlagsForKeys(), static_cast<int>(repeat_count),
                 static_cast<int>(flags));
  RootView* root = GetRootView();
  if (FocusManager* focus_manager = GetFocusManager()) {
    if (View* focused = focus_manager->GetFocusedView()) {
      if (RootView* focused_root = focused->GetRootView()) root = focused_root;
    }
  }
  return root->ProcessKeyEvent(event);
}

WidgetWin* GetWidgetWinFromWindow(HWND window) {
  // Other windows (edit controls, the shell's bars) keep other things in
  // their user data; only the window base's classes hold a widget.
  static const std::u16string kClassPrefix = u"Wuzo_WidgetWin_";
  WCHAR class_name[64] = {};
  // At most 63 characters plus the terminator are read; a shorter class name fails the prefix
  // compare.
  GetClassNameW(window, class_name, 64);
  if (std::u16string(class_name).compare(0, kClassPrefix.size(), kClassPrefix) != 0) {
    // A dialog's window is of the dialog class; its widget names itself in
    // the widget property.
    return dynamic_cast<WidgetWin*>(GetWidgetFromNativeView(window));
  }
  // For these classes the user data holds the WindowImpl base, which is cast down to WidgetWin.
  return static_cast<WidgetWin*>(
      static_cast<app::WindowImpl*>(win_util::GetWindowUserData(window)));
}

// Returns the first widget from window upward that is a window, so a control inside a child widget
// finds its top-level WindowWin.
Window* GetWindowFromNativeWindow(HWND window) {
  for (HWND w = window; w && IsWindow(w); w = GetParent(w)) {
    WidgetWin* widget = GetWidgetWinFromWindow(w);
    if (widget && widget->is_window()) return static_cast<WindowWin*>(widget);
  }
  return nullptr;
}

// The set removes duplicates, so root_views comes out in pointer order rather than window order.
void GetAllRootViews(HWND window, std::vector<RootView*>* root_views) {
  std::set<RootView*> found;
  if (auto* root = static_cast<RootView*>(GetPropW(window, kRootViewWindowProperty)))
    found.insert(root);
  struct Collector {
    static BOOL Add(HWND child, LPARAM data) {
      if (auto* root = static_cast<RootView*>(GetPropW(child, kRootViewWindowProperty)))
        reinterpret_cast<std::set<RootView*>*>(data)->insert(root);
      return TRUE;
    }
  };
  EnumerateChildWindows(window, &Collector::Add, reinterpret_cast<LPARAM>(&found));
  root_views->assign(found.begin(), found.end());
}

// Visits descendants depth-first: each child, then its children, then the next sibling. It returns
// false for a null callback (setting ERROR_INVALID_PARAMETER) or when window has no child, and
// ignores the callback's results.
bool EnumerateChildWindows(HWND window, ChildWindowCallback callback, LPARAM data) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HWND child = ::GetWindow(window, GW_CHILD);
  if (!child) return false;
  for (; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    callback(child, data);
    EnumerateChildWindows(child, callback, data);
  }
  return true;
}

}  // namespace views
