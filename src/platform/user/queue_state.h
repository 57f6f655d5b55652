// The window system's shared state: window classes, the window table and the
// per-thread message queues. Everything here lives under the process-wide wait
// lock (kernel_object.h), so a message-aware wait tests handles and queue
// input atomically, and every change that can wake a waiter ends with
// NotifyWaitersLocked(). Window procedures are never called with the lock
// held.
#ifndef WUZO_PLATFORM_QUEUE_STATE_H_
#define WUZO_PLATFORM_QUEUE_STATE_H_

#include <pixman.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/kernel_object.h"
#include "platform/user/message.h"
#include "platform/gdi/region.h"
#include "platform/user/window.h"

namespace platform {

using WaitGuard = std::unique_lock<std::mutex>;

struct WindowClass {
  WNDCLASSW wc{};
  std::u16string name;
  std::u16string menu_name;
  ATOM atom = 0;
  int windows = 0;
};

// A rectangle set (pixman), for update regions.
class Region {
 public:
  Region() { pixman_region32_init(&region_); }
  ~Region() { pixman_region32_fini(&region_); }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  void Add(const RECT& r);
  void Subtract(const RECT& r);
  void Clear();
  void IntersectWith(const RECT& r);
  bool IsEmpty() const;
  RECT Bounds() const;

 private:
  mutable pixman_region32_t region_;
};

class MessageQueue;

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // in the parent's client coordinates (screen for top-level)
  std::u16string text;
  std::map<std::u16string, HANDLE> props;
  LONG_PTR user_data = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::shared_ptr<MessageQueue> queue;
  Region update;
  bool erase_pending = false;
  bool destroying = false;
  // Window region (window coordinates): only its pixels show and take the pen.
  // Null for the whole window.
  std::shared_ptr<const GdiRegion> region;
};

// A message sent to another thread or process; lives on the sender's stack
// until `done`.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  // When set, the receiving thread runs this instead of the window procedure.
  const std::function<LRESULT()>* call = nullptr;
  LRESULT result = 0;
  bool done = false;
};

struct QueuedInput {
  MSG msg{};
  WCHAR ch = 0;  // the character a key-down translates to
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period_ms = 0;
  uint64_t due_ms = 0;
  TIMERPROC proc = nullptr;
};

class MessageQueue {
 public:
  explicit MessageQueue(DWORD thread_id) : thread_id(thread_id) {}

  const DWORD thread_id;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  std::deque<SentMessage*> sent;
  std::vector<Timer> timers;
  UINT_PTR next_thread_timer_id = 1;
  bool quit = false;
  int quit_code = 0;
  DWORD new_bits = 0;  // kinds of input arrived since last looked at
  DWORD last_message_time = 0;
  BYTE key_state[256] = {};
  // Focus, activation and capture are per thread, as on the platform.
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  // The last key-down taken from the queue and its character, for
  // TranslateMessage.
  MSG last_key_down{};
  WCHAR last_key_char = 0;
};

struct WindowSystem {
  std::unordered_map<std::u16string, std::shared_ptr<WindowClass>> classes;  // by lower-cased name
  ATOM next_atom = 0xC000;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<HWND> top_levels;  // z-order, topmost first
  std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> queues;
  HWND foreground = nullptr;  // the active window of the thread in front
  BYTE async_keys[256] = {};
  // Last pen down, for double clicks.
  HWND last_down_hwnd = nullptr;
  uint64_t last_down_ms = 0;
  POINT last_down_pt{};
  bool pen_down = false;
};

// REQUIRES for every *Locked function: the wait lock is held.
WindowSystem& SystemLocked();
Window* FindWindowLocked(HWND hwnd);
// As FindWindowLocked; when `hwnd` is no window, also sets the last error
// to ERROR_INVALID_WINDOW_HANDLE.
Window* FindWindowOrFailLocked(HWND hwnd);
std::shared_ptr<MessageQueue> CurrentQueueLocked();
DWORD CurrentThreadId();
uint64_t NowMs();
std::u16string LowerAscii(const std::u16string& text);
std::u16string ToU16(LPCWSTR text);

// Posts a message record to `queue`.
void PostLocked(MessageQueue* queue, const MSG& msg);
void PostInputLocked(MessageQueue* queue, const QueuedInput& input);

// True when `ancestor` is `hwnd` or one of its parents.
bool IsSelfOrAncestorLocked(HWND ancestor, HWND hwnd);
// The window's top-left in screen coordinates.
POINT ScreenOriginLocked(const Window* w);
// True when the window and all its parents are visible.
bool IsVisibleChainLocked(const Window* w);
// Inserts a top-level window at the top of its band (topmost windows first).
void InsertTopLevelLocked(Window* w);
// A window of `queue` that needs painting and matches `filter`, or null.
Window* WindowNeedingPaintLocked(MessageQueue* queue, HWND filter);

// The deepest visible window under a screen point; disabled children are
// passed over when `skip_disabled`.
HWND HitTestLocked(POINT screen_point, bool skip_disabled);
// The first top-level window of this process matching class and title.
HWND FindLocalWindowLocked(LPCWSTR class_name, LPCWSTR window_name);

// Waits until `*done`, serving the messages other threads send to this one.
void WaitServingSentLocked(WaitGuard& lock, const bool* done);

// Sends `message` to `hwnd` and waits for the result; handles same-thread,
// cross-thread and cross-process targets.
LRESULT SendMessageInternal(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Runs `call` on the thread that owns `hwnd`, as a message sent to it would
// run, and gives its result. False when `hwnd` is no window of this process.
bool CallOnWindowThread(HWND hwnd, const std::function<LRESULT()>& call, LRESULT* result);

// Cross-process hand-over: the process whose socket serves `hwnd`. The
// Remote* calls address a window of another process of the program folder;
// those that fail set the last error (ERROR_TIMEOUT when that process is
// stopped or did not answer in time). RemoteFind, finding nothing, sets
// ERROR_TIMEOUT when it passed over such a process, else ERROR_SUCCESS.
bool IsLocalHandle(HWND hwnd);
HWND AllocateHandleLocked();
BOOL RemotePost(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
bool RemoteSend(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
HWND RemoteFind(LPCWSTR class_name, LPCWSTR window_name);
bool RemoteShowWindow(HWND hwnd, int command, BOOL* was_visible);
bool RemoteSetForeground(HWND hwnd);
bool RemoteIsWindow(HWND hwnd);
bool RemoteClassName(HWND hwnd, std::u16string* name);
// The owning thread's id, and the process's id into `process_id`; 0 on failure.
DWORD RemoteOwnerIds(HWND hwnd, DWORD* process_id);
void EnsureServerStarted();
// Test seam: `hook` runs on the thread that served a post from another
// process, right after the message was queued (null: none).
void SetPostQueuedHookForTesting(void (*hook)());

// Focus, capture and activation repair when a window goes away or hides.
void DetachInputStateFrom(HWND hwnd);

}  // namespace platform

#endif  // WUZO_PLATFORM_QUEUE_STATE_H_
