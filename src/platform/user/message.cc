/*
 * Keeps one message queue per thread, made on first use and guarded by the wait lock, and moves
 * messages through it. Posting and input append to a queue, mark new_bits and wake waiters.
 * PeekLocked is the one retrieval path: it runs cross-thread sent messages first, then scans
 * posted and input messages, then makes WM_PAINT, WM_TIMER and WM_QUIT on demand. A cross-thread
 * send parks a SentMessage on the target's sent list and waits, serving its own sent list
 * meanwhile. A thread_local holder tears the queue and its windows down when the thread ends.
 */
#include "platform/user/message.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "platform/kernel/clock.h"
#include "platform/kernel/last_error.h"
#include "platform/user/queue_state.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/wait.h"

namespace platform {

namespace {

// Holds the thread's queue; when the thread ends its windows go away
// without messages and senders waiting on it are released.
struct QueueHolder {
  // Stays empty until the thread first needs its queue, so the destructor does nothing for threads
  // that never used messaging.
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    WaitGuard lock(WaitLock());
    WindowSystem& sys = SystemLocked();
    // Once alive is false, posts and cross-thread sends to this queue fail at once instead of
    // queueing for a thread that will never take them.
    queue->alive = false;
    // Senders blocked in WaitServingSentLocked watch done; setting it releases them with whatever
    // result their SentMessage already holds.
    for (SentMessage* sent : queue->sent) sent->done = true;
    queue->sent.clear();
    // Handles are gathered first because the loop below erases from sys.windows, which would break
    // an iteration over it.
    std::vector<HWND> doomed;
    for (auto& entry : sys.windows) {
      if (entry.second->queue == queue) doomed.push_back(entry.second->hwnd);
    }
    for (HWND hwnd : doomed) {
      Window* w = FindWindowLocked(hwnd);
      if (!w) continue;
      if (w->parent) {
        if (Window* p = FindWindowLocked(w->parent)) {
          auto& c = p->children;
          c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
        }
      }
      auto& t = sys.top_levels;
      t.erase(std::remove(t.begin(), t.end(), hwnd), t.end());
      if (w->cls) w->cls->windows--;
      if (sys.foreground == hwnd) sys.foreground = nullptr;
      sys.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    }
    // The queues map holds entries that PostThreadMessageW locks, so once the entry is erased this
    // thread id is no longer found.
    sys.queues.erase(queue->thread_id);
    NotifyWaitersLocked();
  }
};

// thread_local, so the destructor above runs as each thread exits.
thread_local QueueHolder tls_queue;

bool InRange(UINT message, UINT filter_min, UINT filter_max) {
  // A 0,0 range means no filter; otherwise both bounds are inclusive.
  if (filter_min == 0 && filter_max == 0) return true;
  return message >= filter_min && message <= filter_max;
}

// A null filter matches everything; -1 matches only thread messages, whose hwnd is null; any other
// filter matches that window and its descendants.
bool MatchesWindowLocked(HWND msg_hwnd, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return msg_hwnd == nullptr;
  return msg_hwnd == filter || (msg_hwnd && IsSelfOrAncestorLocked(filter, msg_hwnd));
}

DWORD InputBits(UINT message) {
  // WM_MOUSEMOVE lies inside the mouse range, so it is tested before the range; anything that is
  // neither key nor mouse counts as posted.
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  if (message == WM_MOUSEMOVE) return QS_MOUSEMOVE;
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) return QS_MOUSEBUTTON;
  return QS_POSTMESSAGE;
}

// Picks the earliest due among timers already due, and the first in list order on ties. Example:
// at now 100, timers due 90 and 80 give the one due 80; a timer due 110 is skipped.
const Timer* DueTimerLocked(MessageQueue* queue, HWND filter, uint64_t now) {
  const Timer* best = nullptr;
  for (const Timer& t : queue->timers) {
    if (t.due_ms > now || !MatchesWindowLocked(t.hwnd, filter)) continue;
    if (!best || t.due_ms < best->due_ms) best = &t;
  }
  return best;
}

// The kinds of input present in `queue` now.
DWORD PresentBitsLocked(MessageQueue* queue) {
  DWORD bits = 0;
  // A pending quit counts as posted input even though it sits in no list.
  if (!queue->posted.empty() || queue->quit) bits |= QS_POSTMESSAGE;
  for (const QueuedInput& in : queue->input) bits |= InputBits(in.msg.message);
  if (!queue->sent.empty()) bits |= QS_SENDMESSAGE;
  if (DueTimerLocked(queue, nullptr, NowMs())) bits |= QS_TIMER;
  if (WindowNeedingPaintLocked(queue, nullptr)) bits |= QS_PAINT;
  return bits;
}

// Earliest time a timer of `queue` falls due, or UINT64_MAX.
uint64_t NextTimerDueLocked(MessageQueue* queue) {
  // UINT64_MAX when there are no timers, which MsUntil turns into INFINITE.
  uint64_t next = UINT64_MAX;
  for (const Timer& t : queue->timers) next = std::min(next, t.due_ms);
  return next;
}

// Milliseconds from now until `due_ms`, for a wait's time-out.
DWORD MsUntil(uint64_t due_ms) {
  if (due_ms == UINT64_MAX) return INFINITE;
  uint64_t now = NowMs();
  if (due_ms <= now) return 0;
  // The gap is clamped below INFINITE so that a long but finite wait is never read as an endless
  // one; a timer 2500 ms ahead gives 2500.
  return static_cast<DWORD>(std::min<uint64_t>(due_ms - now, INFINITE - 1));
}

// Runs the messages other threads sent to this one. Returns true if any ran.
bool ProcessSentLocked(WaitGuard& lock, MessageQueue* queue) {
  bool any = false;
  while (!queue->sent.empty()) {
    SentMessage* sent = queue->sent.front();
    // Popped before unlocking, so a nested peek made by the window procedure cannot run the same
    // message again.
    queue->sent.pop_front();
    // The lock is released for the call so that the procedure can use messaging functions that
    // take it.
    lock.unlock();
    LRESULT result = 0;
    // A set call comes from CallOnWindowThread; otherwise the window procedure is read afresh, and
    // a window destroyed meanwhile leaves the result at 0.
    if (sent->call) {
      result = (*sent->call)();
    } else if (IsWindow(sent->hwnd)) {
      WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongW(sent->hwnd, GWL_WNDPROC));
      if (proc) result = proc(sent->hwnd, sent->message, sent->wparam, sent->lparam);
    }
    lock.lock();
    // result is stored before done, and both under the lock: the SentMessage lives in the sender's
    // frame, which may return as soon as it sees done.
    sent->result = result;
    sent->done = true;
    NotifyWaitersLocked();
    any = true;
  }
  return any;
}

void NoteKeyTakenLocked(MessageQueue* queue, const QueuedInput& in) {
  UINT m = in.msg.message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return;
  BYTE vk = static_cast<BYTE>(in.msg.wParam);
  bool down = (m == WM_KEYDOWN || m == WM_SYSKEYDOWN);
  auto set = [&](BYTE key) {
    if (down) {
      // Bit 0x01 flips only on a fresh press; an auto-repeat key-down finds 0x80 already set and
      // leaves the toggle alone.
      if (!(queue->key_state[key] & 0x80)) queue->key_state[key] ^= 0x01;  // toggle
      queue->key_state[key] |= 0x80;
    } else {
      queue->key_state[key] &= static_cast<BYTE>(~0x80);
    }
  };
  set(vk);
  // A left or right modifier also updates the generic key, so VK_SHIFT reads down while either
  // shift key is.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL);
  if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU);
  if (down) {
    // Remembered for TranslateMessage, which only translates the last key-down taken from the
    // queue.
    queue->last_key_down = in.msg;
    queue->last_key_char = in.ch;
  }
}

// One look at the queue in retrieval order. Runs sent messages first.
bool PeekLocked(WaitGuard& lock, MessageQueue* queue, MSG* out, HWND filter, UINT fmin,
                UINT fmax, UINT remove) {
  // Sent messages are run even when no message is returned afterwards.
  ProcessSentLocked(lock, queue);
  // Each peek clears new_bits, so GetQueueStatus's arrived bits count only what came after the
  // last look.
  queue->new_bits = 0;
  for (auto it = queue->posted.begin(); it != queue->posted.end(); ++it) {
    if (!InRange(it->message, fmin, fmax) || !MatchesWindowLocked(it->hwnd, filter)) continue;
    *out = *it;
    if (remove & PM_REMOVE) queue->posted.erase(it);
    queue->last_message_time = out->time;
    return true;
  }
  // Input is looked at only when no posted message matches, so a matching posted message is
  // returned before older input.
  for (auto it = queue->input.begin(); it != queue->input.end(); ++it) {
    if (!InRange(it->msg.message, fmin, fmax) || !MatchesWindowLocked(it->msg.hwnd, filter))
      continue;
    *out = it->msg;
    if (remove & PM_REMOVE) {
      NoteKeyTakenLocked(queue, *it);
      queue->input.erase(it);
    }
    queue->last_message_time = out->time;
    return true;
  }
  uint64_t now = NowMs();
  MSG made{};
  made.time = static_cast<DWORD>(now);
  if (InRange(WM_PAINT, fmin, fmax)) {
    // WM_PAINT is never removed; it keeps coming for as long as WindowNeedingPaintLocked still
    // finds the window.
    if (Window* w = WindowNeedingPaintLocked(queue, filter)) {
      made.hwnd = w->hwnd;
      made.message = WM_PAINT;
      *out = made;
      return true;
    }
  }
  if (InRange(WM_TIMER, fmin, fmax)) {
    if (const Timer* t = DueTimerLocked(queue, filter, now)) {
      made.hwnd = t->hwnd;
      made.message = WM_TIMER;
      made.wParam = t->id;
      // The timer procedure travels in lParam for DispatchMessageW to call.
      made.lParam = reinterpret_cast<LPARAM>(t->proc);
      // The next due time counts from now, not from the missed time, so a late timer fires once
      // rather than catching up. Example: period 100, due 1000, taken at 1250, next due 1350.
      if (remove & PM_REMOVE) const_cast<Timer*>(t)->due_ms = now + t->period_ms;
      *out = made;
      return true;
    }
  }
  if (queue->quit && InRange(WM_QUIT, fmin, fmax)) {
    made.message = WM_QUIT;
    made.wParam = static_cast<WPARAM>(queue->quit_code);
    // Clearing the flag delivers one WM_QUIT per PostQuitMessage; a peek without PM_REMOVE leaves
    // it pending.
    if (remove & PM_REMOVE) queue->quit = false;
    *out = made;
    return true;
  }
  return false;
}

}  // namespace

DWORD CurrentThreadId() { return GetCurrentThreadId(); }

uint64_t NowMs() {
  // Timers follow the virtual clock when tests turn it on.
  if (IsVirtualClock()) return VirtualNowMs();
  using namespace std::chrono;
  // A steady clock, so changes to the wall clock do not move timers.
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::shared_ptr<MessageQueue> CurrentQueueLocked() {
  if (!tls_queue.queue) {
    tls_queue.queue = std::make_shared<MessageQueue>(CurrentThreadId());
    // Registered by thread id so that PostThreadMessageW from other threads can find it; the
    // thread_local holder owns the queue.
    SystemLocked().queues[tls_queue.queue->thread_id] = tls_queue.queue;
  }
  return tls_queue.queue;
}

void PostLocked(MessageQueue* queue, const MSG& msg) {
  queue->posted.push_back(msg);
  queue->new_bits |= QS_POSTMESSAGE;
  NotifyWaitersLocked();
}

void PostInputLocked(MessageQueue* queue, const QueuedInput& input) {
  // Pen moves are coalesced: a newer move replaces a queued one.
  if (input.msg.message == WM_MOUSEMOVE && !queue->input.empty() &&
      queue->input.back().msg.message == WM_MOUSEMOVE &&
      queue->input.back().msg.hwnd == input.msg.hwnd) {
    // Merging happens only when the newest queued input is a move to the same window; a click
    // queued in between keeps both moves.
    queue->input.back() = input;
  } else {
    queue->input.push_back(input);
  }
  queue->new_bits |= InputBits(input.msg.message);
  NotifyWaitersLocked();
}

LRESULT SendMessageInternal(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WaitGuard lock(WaitLock());
  Window* w = FindWindowLocked(hwnd);
  if (!w) {
    lock.unlock();
    LRESULT result = 0;
    // An unknown handle from this process's own block is simply invalid; a handle from another
    // block goes over the socket, and a failed remote send returns 0.
    if (IsLocalHandle(hwnd)) {
      SetLastError(ERROR_INVALID_HANDLE);
    } else if (RemoteSend(hwnd, message, wparam, lparam, &result)) {
      return result;
    }
    return 0;
  }
  std::shared_ptr<MessageQueue> self = CurrentQueueLocked();
  // Same thread: the procedure is called directly, outside the lock, with no queueing.
  if (w->queue == self) {
    WNDPROC proc = w->proc;
    lock.unlock();
    return proc ? proc(hwnd, message, wparam, lparam) : 0;
  }
  std::shared_ptr<MessageQueue> target = w->queue;
  // A queue whose thread has ended gives 0 without setting an error.
  if (!target->alive) return 0;
  // The message lives in this frame, which stays until done is set, either by the target after
  // running it or by the target thread's exit.
  SentMessage sent;
  sent.hwnd = hwnd;
  sent.message = message;
  sent.wparam = wparam;
  sent.lparam = lparam;
  target->sent.push_back(&sent);
  target->new_bits |= QS_SENDMESSAGE;
  NotifyWaitersLocked();
  // This thread serves messages sent to it while it waits, so two threads sending to each other do
  // not block for ever.
  WaitServingSentLocked(lock, &sent.done);
  return sent.result;
}

bool CallOnWindowThread(HWND hwnd, const std::function<LRESULT()>& call, LRESULT* result) {
  WaitGuard lock(WaitLock());
  Window* w = FindWindowLocked(hwnd);
  // Unlike a send, this has no remote path: an unknown window just gives false.
  if (!w) return false;
  std::shared_ptr<MessageQueue> target = w->queue;
  if (target == CurrentQueueLocked()) {
    lock.unlock();
    *result = call();
    return true;
  }
  if (!target->alive) return false;
  SentMessage sent;
  sent.hwnd = hwnd;
  // Only a pointer to call is queued; it stays valid because this frame waits for done below.
  sent.call = &call;
  target->sent.push_back(&sent);
  target->new_bits |= QS_SENDMESSAGE;
  NotifyWaitersLocked();
  WaitServingSentLocked(lock, &sent.done);
  *result = sent.result;
  return true;
}

void WaitServingSentLocked(WaitGuard& lock, const bool* done) {
  std::shared_ptr<MessageQueue> self = CurrentQueueLocked();
  MessageQueue* queue = self.get();
  // The wait ends for this send's done or for a new incoming send.
  std::function<bool()> ready = [done, queue] { return *done || !queue->sent.empty(); };
  while (!*done) {
    // done is checked again because it may have been set while ProcessSentLocked had the lock
    // released.
    if (!ProcessSentLocked(lock, queue) && !*done) {
      WaitLocked(lock, nullptr, 0, false, INFINITE, ready);
    }
  }
}

}  // namespace platform

using platform::WaitGuard;

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == nullptr) {
    // A null window posts a thread message to the caller's own thread.
    return PostThreadMessageW(platform::CurrentThreadId(), message, wparam, lparam);
  }
  WaitGuard lock(platform::WaitLock());
  platform::Window* w = platform::FindWindowLocked(hwnd);
  if (!w) {
    lock.unlock();
    if (!platform::IsLocalHandle(hwnd)) return platform::RemotePost(hwnd, message, wparam, lparam);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A window whose thread has ended refuses the post without setting an error.
  if (!w->queue->alive) return FALSE;
  MSG msg{hwnd, message, wparam, lparam, static_cast<DWORD>(platform::NowMs()), {0, 0}};
  platform::PostLocked(w->queue.get(), msg);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue;
  if (thread_id == platform::CurrentThreadId()) {
    // The caller's own thread gets a queue made if needed; other threads are found only if they
    // already have one, and one that has ended gives null here.
    queue = platform::CurrentQueueLocked();
  } else {
    auto it = platform::SystemLocked().queues.find(thread_id);
    if (it != platform::SystemLocked().queues.end()) queue = it->second.lock();
  }
  if (!queue || !queue->alive) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MSG msg{nullptr, message, wparam, lparam, static_cast<DWORD>(platform::NowMs()), {0, 0}};
  platform::PostLocked(queue.get(), msg);
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return platform::SendMessageInternal(hwnd, message, wparam, lparam);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
  MSG found{};
  if (!platform::PeekLocked(lock, queue.get(), &found, hwnd, filter_min, filter_max, remove)) {
    return FALSE;
  }
  if (msg) *msg = found;
  return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
  // The handle check comes before the lock; -1 and null are filters, not windows.
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
  MSG found{};
  platform::MessageQueue* q = queue.get();
  // Any present input ends the wait; the loop then peeks again with the caller's filter.
  std::function<bool()> pending = [q] { return platform::PresentBitsLocked(q) != 0; };
  while (!platform::PeekLocked(lock, q, &found, hwnd, filter_min, filter_max, PM_REMOVE)) {
    // The time-out runs to the next timer, so a timer falling due wakes the loop without any
    // notification.
    platform::WaitLocked(lock, nullptr, 0, false,
                         platform::MsUntil(platform::NextTimerDueLocked(q)), pending);
  }
  if (msg) *msg = found;
  return found.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
  const MSG& last = queue->last_key_down;
  // Only the most recent key-down taken from the queue is translated, matched field by field;
  // clearing last_key_char below makes a second translation of the same MSG return FALSE.
  if (last.hwnd != msg->hwnd || last.message != msg->message || last.wParam != msg->wParam ||
      last.lParam != msg->lParam || queue->last_key_char == 0) {
    return FALSE;
  }
  UINT char_message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  MSG ch{msg->hwnd, char_message, queue->last_key_char, msg->lParam, msg->time, msg->pt};
  queue->last_key_char = 0;
  // The character comes before anything posted after the key.
  queue->posted.push_front(ch);
  queue->new_bits |= QS_POSTMESSAGE;
  platform::NotifyWaitersLocked();
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A timer carrying a procedure calls it directly, bypassing the window procedure, with the
  // current time as its last argument.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                              static_cast<DWORD>(platform::NowMs()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  WNDPROC proc = reinterpret_cast<WNDPROC>(GetWindowLongW(msg->hwnd, GWL_WNDPROC));
  if (!proc) return 0;
  {
    WaitGuard lock(platform::WaitLock());
    platform::Window* w = platform::FindWindowLocked(msg->hwnd);
    // The owner check is made under the lock and the call outside it; windows of other threads or
    // already destroyed give 0.
    if (!w || w->queue != platform::CurrentQueueLocked()) return 0;
  }
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exit_code) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
  // A flag rather than a queued message: several calls yield a single WM_QUIT carrying the last
  // exit code.
  queue->quit = true;
  queue->quit_code = exit_code;
  queue->new_bits |= QS_POSTMESSAGE;
  platform::NotifyWaitersLocked();
}

DWORD GetQueueStatus(UINT flags) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
  DWORD present = platform::PresentBitsLocked(queue.get()) & flags;
  DWORD arrived = queue->new_bits & flags;
  // Reported arrived bits are cleared. Example: after one post, GetQueueStatus(QS_POSTMESSAGE)
  // gives 0x00080008, and a second call gives 0x00080000.
  queue->new_bits &= ~flags;
  return (present << 16) | arrived;
}

BOOL GetInputState() {
  // Going through GetQueueStatus also clears the input bits of new_bits.
  return (HIWORD(GetQueueStatus(QS_INPUT)) & QS_INPUT) != 0 ? TRUE : FALSE;
}

DWORD GetMessageTime() {
  WaitGuard lock(platform::WaitLock());
  return platform::CurrentQueueLocked()->last_message_time;
}

namespace {

// The queue holding the timers of `hwnd` (a thread timer's: the caller's), or
// null with ERROR_INVALID_HANDLE when `hwnd` is no window. REQUIRES: the wait lock.
std::shared_ptr<platform::MessageQueue> TimerQueueLocked(HWND hwnd) {
  if (!hwnd) return platform::CurrentQueueLocked();
  platform::Window* w = platform::FindWindowLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return w->queue;
}

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue = TimerQueueLocked(hwnd);
  if (!queue) return 0;
  // Thread timers get a fresh id from the queue's counter, whatever id was passed.
  if (!hwnd) id = queue->next_thread_timer_id++;
  // Example: an elapse of 0 becomes USER_TIMER_MINIMUM.
  UINT period = std::max<UINT>(elapse_ms, USER_TIMER_MINIMUM);
  uint64_t due = platform::NowMs() + period;
  for (platform::Timer& t : queue->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period_ms = period;
      t.due_ms = due;
      t.proc = proc;
      // Waiters are woken so that a GetMessageW blocked with an older time-out recomputes it.
      platform::NotifyWaitersLocked();
      // Window timers answer 1; thread timers answer their chosen id.
      return hwnd ? 1 : id;
    }
  }
  queue->timers.push_back(platform::Timer{hwnd, id, period, due, proc});
  platform::NotifyWaitersLocked();
  return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  WaitGuard lock(platform::WaitLock());
  // A thread timer is looked up in the caller's own queue.
  std::shared_ptr<platform::MessageQueue> queue = TimerQueueLocked(hwnd);
  if (!queue) return FALSE;
  auto& timers = queue->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const platform::Timer& t) {
    return t.hwnd == hwnd && t.id == id;
  });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wake_mask,
                                  DWORD flags) {
  // At most MAXIMUM_WAIT_OBJECTS - 1 handles, since index count stands for input.
  if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The shared pointers keep the objects alive for the whole wait; only raw pointers go to
  // WaitLocked.
  std::vector<std::shared_ptr<platform::KernelObject>> objects;
  std::vector<platform::KernelObject*> raw;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<platform::KernelObject> object = platform::LookupHandle(handles[i]);
    if (!object) return WAIT_FAILED;  // last error set by the look-up
    raw.push_back(object.get());
    objects.push_back(std::move(object));
  }
  uint64_t deadline = ms == INFINITE ? UINT64_MAX : platform::NowMs() + ms;
  WaitGuard lock(platform::WaitLock());
  std::shared_ptr<platform::MessageQueue> queue = platform::CurrentQueueLocked();
  platform::MessageQueue* q = queue.get();
  // With MWMO_INPUTAVAILABLE any present input counts; without it, only input that arrived since
  // the last look, per new_bits.
  bool available = (flags & MWMO_INPUTAVAILABLE) != 0;
  std::function<bool()> input = [q, available, wake_mask] {
    return ((available ? platform::PresentBitsLocked(q) : q->new_bits) & wake_mask) != 0;
  };
  for (;;) {
    // A due timer is input too, so the wait also ends at the next one.
    uint64_t wake = deadline;
    if (wake_mask & QS_TIMER) wake = std::min(wake, platform::NextTimerDueLocked(q));
    DWORD result = platform::WaitLocked(lock, raw.data(), count, (flags & MWMO_WAITALL) != 0,
                                        platform::MsUntil(wake), input);
    // A handle signalled, or the wait failed.
    if (result != WAIT_TIMEOUT) return result;
    // A time-out may come from a timer wake-up rather than the deadline, so input is checked
    // before giving up.
    if (input()) return WAIT_OBJECT_0 + count;
    // Otherwise the wait resumes until the caller's deadline is reached.
    if (platform::NowMs() >= deadline) return WAIT_TIMEOUT;
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms,
                                DWORD wake_mask) {
  // wait_all maps to MWMO_WAITALL; no other flags are passed.
  return MsgWaitForMultipleObjectsEx(count, handles, ms, wake_mask,
                                     wait_all ? MWMO_WAITALL : 0);
}
