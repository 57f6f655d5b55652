#include "base/message_pump_win.h"

#include <algorithm>
#include <cmath>

#include "base/logging.h"
#include "base/message_loop.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/kernel/interlocked.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"
#include "platform/kernel/wait.h"

namespace base {

namespace {

const WCHAR kWndClass[] = u"Wuzo_MessagePumpWindow";
// The platform's minimum timer period.
const int kMinTimerMs = USER_TIMER_MINIMUM;

MessagePump* MakeUIPump() { return new MessagePumpForUI; }

void RunUIPump(MessagePump* pump, MessagePump::Delegate* delegate,
               MessagePumpDispatcher* dispatcher) {
  static_cast<MessagePumpForUI*>(pump)->RunWithDispatcher(delegate, dispatcher);
}

struct Installer {
  Installer() { InstallMessagePumpForUI(); }
} g_installer;

// Thread messages that a modal dialog's loop takes from the queue reach the
// observers as if the pump had handled them.
void ObserveThreadMessage(const MSG& msg, void* pump) {
  static_cast<MessagePumpWin*>(pump)->WillProcessMessage(msg);
  static_cast<MessagePumpWin*>(pump)->DidProcessMessage(msg);
}

}  // namespace

void InstallMessagePumpForUI() { MessageLoop::SetUIPump(MakeUIPump, RunUIPump); }

void MessagePumpWin::AddObserver(Observer* observer) { observers_.AddObserver(observer); }

void MessagePumpWin::RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }

void MessagePumpWin::WillProcessMessage(const MSG& msg) {
  FOR_EACH_OBSERVER(Observer, observers_, WillProcessMessage(msg));
}

void MessagePumpWin::DidProcessMessage(const MSG& msg) {
  FOR_EACH_OBSERVER(Observer, observers_, DidProcessMessage(msg));
}

void MessagePumpWin::RunWithDispatcher(Delegate* delegate, Dispatcher* dispatcher) {
  RunState state;
  state.delegate = delegate;
  state.dispatcher = dispatcher;
  state.should_quit = false;
  state.run_depth = state_ ? state_->run_depth + 1 : 1;
  RunState* previous = state_;
  state_ = &state;
  DoRunLoop();
  state_ = previous;
}

void MessagePumpWin::Quit() {
  DCHECK(state_);
  if (state_) state_->should_quit = true;
}

int MessagePumpWin::GetCurrentDelay() const {
  if (delayed_work_time_.is_null()) return -1;
  double ms = (delayed_work_time_ - TimeTicks::Now()).InMillisecondsF();
  int delay = static_cast<int>(std::ceil(ms));
  return delay < 0 ? 0 : delay;
}

MessagePumpForUI::MessagePumpForUI() {
  InitMessageWnd();
  platform::SetThreadMessageHook(ObserveThreadMessage, this);
}

MessagePumpForUI::~MessagePumpForUI() {
  void* context = nullptr;
  platform::ThreadMessageHook hook = platform::SetThreadMessageHook(nullptr, nullptr, &context);
  if (hook != ObserveThreadMessage || context != this) platform::SetThreadMessageHook(hook, context);
  DestroyWindow(message_hwnd_);
  // Fails harmlessly while another UI thread's pump still has its window.
  UnregisterClassW(kWndClass, GetModuleHandleW(nullptr));
}

void MessagePumpForUI::InitMessageWnd() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WndProcThunk;
  wc.hInstance = instance;
  wc.lpszClassName = kWndClass;
  RegisterClassW(&wc);  // already there when another UI thread made it
  message_hwnd_ = CreateWindowW(kWndClass, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, instance,
                                nullptr);
  DCHECK(message_hwnd_);
}

// static
LRESULT CALLBACK MessagePumpForUI::WndProcThunk(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  switch (message) {
    case kMsgHaveWork:
      reinterpret_cast<MessagePumpForUI*>(wparam)->HandleWorkMessage();
      break;
    case WM_TIMER:
      reinterpret_cast<MessagePumpForUI*>(wparam)->HandleTimerMessage();
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void MessagePumpForUI::ScheduleWork() {
  if (InterlockedExchange(&have_work_, 1)) return;  // a wake-up is in flight
  if (!PostMessageW(message_hwnd_, kMsgHaveWork, reinterpret_cast<WPARAM>(this), 0)) {
    // Without this a failed post would leave the flag set and no post could
    // ever wake the pump again.
    InterlockedExchange(&have_work_, 0);
    LOG(ERROR) << "could not post the pump's wake-up message: " << GetLastError();
  }
}

void MessagePumpForUI::ScheduleDelayedWork(const TimeTicks& delayed_work_time) {
  delayed_work_time_ = delayed_work_time;
  int delay_msec = GetCurrentDelay();
  DCHECK_GE(delay_msec, 0);
  if (delay_msec < kMinTimerMs) delay_msec = kMinTimerMs;
  SetTimer(message_hwnd_, reinterpret_cast<UINT_PTR>(this), delay_msec, nullptr);
}

void MessagePumpForUI::WatchObject(HANDLE object, WatchCallback callback, void* param) {
  if (std::find(objects_.begin(), objects_.end(), object) != objects_.end()) {
    // A second watch would outlive the first one's removal and keep a closed
    // handle in the wait.
    LOG(ERROR) << "the handle is already watched";
    return;
  }
  if (objects_.size() + 1 >= MAXIMUM_WAIT_OBJECTS) {
    LOG(ERROR) << "too many watched handles for the wait";
    return;
  }
  watches_.push_back(ObjectWatch{object, callback, param});
  objects_.push_back(object);
}

void MessagePumpForUI::StopWatchingObject(HANDLE object) {
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (it == objects_.end()) return;
  size_t index = static_cast<size_t>(it - objects_.begin());
  objects_.erase(it);
  watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(index));
}

void MessagePumpForUI::DoRunLoop() {
  for (;;) {
    bool more_work_is_plausible = ProcessNextWindowsMessage();
    if (state_->should_quit) break;

    more_work_is_plausible |= state_->delegate->DoWork();
    if (state_->should_quit) break;

    more_work_is_plausible |= state_->delegate->DoDelayedWork(&delayed_work_time_);
    // No delayed task left: the window timer has nothing to wake.
    if (more_work_is_plausible && delayed_work_time_.is_null()) {
      KillTimer(message_hwnd_, reinterpret_cast<UINT_PTR>(this));
    }
    if (state_->should_quit) break;

    if (more_work_is_plausible) continue;

    more_work_is_plausible = state_->delegate->DoIdleWork();
    if (state_->should_quit) break;
    if (more_work_is_plausible) continue;

    WaitForWork();
  }
}

void MessagePumpForUI::WaitForWork() {
  int delay = GetCurrentDelay();
  DWORD wait_ms = delay < 0 ? INFINITE : static_cast<DWORD>(delay);
  DWORD count = static_cast<DWORD>(objects_.size());
  DWORD result = MsgWaitForMultipleObjectsEx(count, count ? objects_.data() : nullptr, wait_ms,
                                             QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result == WAIT_OBJECT_0 + count) {
    // Input is waiting. Mouse input that a look at the mouse messages does
    // not find yet is on its way; wait for it to land.
    if (HIWORD(GetQueueStatus(QS_MOUSE)) & QS_MOUSE) {
      MSG msg;
      if (!PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
        while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) Sleep(0);
      }
    }
    return;
  }
  if (result < WAIT_OBJECT_0 + count) {
    // The watch stays; its callback removes it.
    ObjectWatch watch = watches_[result - WAIT_OBJECT_0];
    watch.callback(watch.object, watch.param);
    return;
  }
  if (result == WAIT_FAILED) {
    LOG(ERROR) << "the pump's wait failed: " << GetLastError();
    DropClosedWatches();
  }
}

void MessagePumpForUI::DropClosedWatches() {
  for (size_t i = 0; i < objects_.size();) {
    if (platform::LookupHandle(objects_[i])) {
      ++i;
      continue;
    }
    LOG(ERROR) << "dropping the watch of a closed handle";
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
    watches_.erase(watches_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

bool MessagePumpForUI::ProcessNextWindowsMessage() {
  // Reading the queue runs messages other threads sent, and may then return
  // no message: that still counts as work done.
  bool sent_messages_in_queue = false;
  DWORD queue_status = GetQueueStatus(QS_SENDMESSAGE);
  if (HIWORD(queue_status) & QS_SENDMESSAGE) sent_messages_in_queue = true;

  MSG msg;
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return ProcessMessageHelper(msg);
  return sent_messages_in_queue;
}

bool MessagePumpForUI::ProcessMessageHelper(const MSG& msg) {
  if (msg.message == WM_QUIT) {
    // Every enclosing run must see it too.
    state_->should_quit = true;
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
  }
  if (msg.message == kMsgHaveWork && msg.hwnd == message_hwnd_) {
    return ProcessPumpReplacementMessage();
  }
  WillProcessMessage(msg);
  if (state_->dispatcher) {
    if (!state_->dispatcher->Dispatch(msg)) state_->should_quit = true;
  } else {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DidProcessMessage(msg);
  return true;
}

bool MessagePumpForUI::ProcessPumpReplacementMessage() {
  // The consumed kMsgHaveWork gives its turn to one other queued message, so
  // a stream of tasks cannot starve the queue.
  MSG msg;
  bool have_message = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
  DCHECK(!have_message || kMsgHaveWork != msg.message || msg.hwnd != message_hwnd_);
  LONG old_have_work = InterlockedExchange(&have_work_, 0);
  DCHECK(old_have_work);
  (void)old_have_work;
  if (!have_message) return false;
  ScheduleWork();
  return ProcessMessageHelper(msg);
}

void MessagePumpForUI::HandleWorkMessage() {
  // Reached only through another loop's DispatchMessage.
  if (!state_) {
    InterlockedExchange(&have_work_, 0);
    return;
  }
  ProcessPumpReplacementMessage();
  if (state_->delegate->DoWork()) ScheduleWork();
}

void MessagePumpForUI::HandleTimerMessage() {
  KillTimer(message_hwnd_, reinterpret_cast<UINT_PTR>(this));
  if (!state_) return;
  state_->delegate->DoDelayedWork(&delayed_work_time_);
  if (!delayed_work_time_.is_null()) ScheduleDelayedWork(delayed_work_time_);
}

}  // namespace base
