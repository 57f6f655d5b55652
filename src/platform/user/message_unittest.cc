/*
 * Exercises the window message queue: the order in which posted messages, paints and timers come
 * out, filtering and removal by PeekMessageW, quit delivery, timer replacement on real and virtual
 * clocks, queue status bits, cross-thread sends and message-aware waits. Every test window uses
 * QueueTestProc, which records what it receives into g_seen when that is set and answers the
 * kPing/kPong pair for nested sends. The MessageTest fixture gives each test a fresh window with
 * its first paint already handled. On teardown it stops recording, destroys the window and drains
 * the calling thread's queue, so leftovers do not reach the next test.
 */
#include "platform/user/message.h"

#include <atomic>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/user/input.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/user/window.h"

namespace {

const UINT kPing = WM_APP + 1;
const UINT kPong = WM_APP + 2;

// Set only by the cross-thread test before it sends kPing.
HWND g_peer = nullptr;  // where kPing sends back to
// Null turns recording off; kPing and kPong return before this is checked, so they are never
// recorded.
std::vector<UINT>* g_seen = nullptr;

LRESULT CALLBACK QueueTestProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // With wparam 5 this sends kPong(6) to g_peer, which answers 6 * 2 = 12, so kPing returns 112.
  if (message == kPing) {
    // The receiver sends back to the sender while the sender waits.
    return SendMessageW(g_peer, kPong, wparam + 1, 0) + 100;
  }
  if (message == kPong) return static_cast<LRESULT>(wparam) * 2;
  if (g_seen && message != WM_PAINT) g_seen->push_back(message);
  if (message == WM_PAINT && g_seen) {
    g_seen->push_back(message);
    // Emptying the update region here is what stops the window from being reported as needing
    // paint again after this WM_PAINT.
    ValidateRect(hwnd, nullptr);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterQueueClass() {
  // The static initializer registers the class once per process; later calls, including those from
  // other threads, reuse the stored result.
  static bool done = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = QueueTestProc;
    wc.lpszClassName = u"WuzoQueueTest";
    return RegisterClassW(&wc) != 0;
  }();
  ASSERT_TRUE(done);
}

HWND MakeWindow() {
  RegisterQueueClass();
  // A visible 20 by 20 top-level window, owned by whichever thread calls this.
  return CreateWindowExW(0, u"WuzoQueueTest", nullptr, WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr,
                         nullptr, nullptr);
}

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = MakeWindow();
    platform::RunUntilIdle();  // the paint of the first show
  }
  void TearDown() override {
    g_seen = nullptr;
    DestroyWindow(hwnd_);
    MSG m;
    // Removes anything still queued for this thread, window or thread messages alike.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND hwnd_ = nullptr;
};

// The timer and the invalidation come before the posts, yet both posts are dispatched first, then
// the paint, then the timer. GetMessageW blocks until the 10 ms timer is due.
TEST_F(MessageTest, PaintComesAfterPostedMessagesAndTimersLast) {
  std::vector<UINT> seen;
  g_seen = &seen;
  SetTimer(hwnd_, 1, 10, nullptr);
  InvalidateRect(hwnd_, nullptr, FALSE);
  PostMessageW(hwnd_, WM_APP + 10, 0, 0);
  PostMessageW(hwnd_, WM_APP + 11, 0, 0);
  MSG msg;
  while (seen.size() < 4 && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  KillTimer(hwnd_, 1);
  std::vector<UINT> expected = {WM_APP + 10, WM_APP + 11, WM_PAINT, WM_TIMER};
  EXPECT_EQ(expected, seen);
}

TEST_F(MessageTest, PeekFiltersAndRemoval) {
  PostMessageW(hwnd_, WM_APP + 1, 1, 0);
  PostMessageW(hwnd_, WM_APP + 3, 3, 0);
  // Thread id 0 names no thread, so nothing is queued and the cases below are unaffected.
  PostThreadMessageW(0, 0, 0, 0);  // no such thread
  // A null window posts a thread message, with hwnd null, to the calling thread.
  PostMessageW(nullptr, WM_APP + 2, 2, 0);
  // A filter of -1 matches only messages with a null window, and a range of 0 to 0 matches every
  // message. The cases run in order, so removals carry over: the two window messages come out in
  // posting order, then the thread message, then nothing.
  struct Case {
    HWND filter;
    UINT min, max, remove;
    bool found;
    UINT message;
  } cases[] = {
      {nullptr, WM_APP + 3, WM_APP + 3, PM_NOREMOVE, true, WM_APP + 3},
      {reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE, true, WM_APP + 2},
      {nullptr, WM_APP + 4, WM_APP + 9, PM_REMOVE, false, 0},
      {hwnd_, 0, 0, PM_REMOVE, true, WM_APP + 1},
      {hwnd_, 0, 0, PM_REMOVE, true, WM_APP + 3},
      {hwnd_, 0, 0, PM_REMOVE, false, 0},
      {nullptr, 0, 0, PM_REMOVE, true, WM_APP + 2},
      {nullptr, 0, 0, PM_REMOVE, false, 0},
  };
  for (const Case& c : cases) {
    MSG msg{};
    EXPECT_EQ(c.found, PeekMessageW(&msg, c.filter, c.min, c.max, c.remove) != FALSE);
    if (c.found) {
      EXPECT_EQ(c.message, msg.message);
    }
  }
}

// The quit posted first waits until WM_APP + 5 is taken. GetMessageW then reports it as FALSE with
// the exit code in wParam, and it is consumed, so the final peek finds nothing.
TEST_F(MessageTest, QuitComesWhenNothingElseIsPending) {
  PostQuitMessage(7);
  PostMessageW(hwnd_, WM_APP + 5, 0, 0);
  MSG msg;
  EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_APP + 5), msg.message);
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(7u, msg.wParam);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, TimersReplaceAndKill) {
  // An id wider than 32 bits, to check that the whole UINT_PTR survives into wParam.
  const UINT_PTR kWide = static_cast<UINT_PTR>(0x123456789ABCULL);
  SetTimer(hwnd_, kWide, 60000, nullptr);
  SetTimer(hwnd_, 2, 20, nullptr);
  SetTimer(hwnd_, 3, 10, nullptr);
  SetTimer(hwnd_, kWide, 1, nullptr);  // replaces: now due first (raised to 10 ms)
  // The second kill of the same id fails because the timer is already gone.
  EXPECT_TRUE(KillTimer(hwnd_, 3));
  EXPECT_FALSE(KillTimer(hwnd_, 3));
  std::vector<UINT_PTR> fired;
  MSG msg;
  // With timer 3 killed, kWide (10 ms) comes before 2 (20 ms). kWide is killed on its first firing
  // so it cannot fire twice before 2.
  while (fired.size() < 2 && GetMessageW(&msg, nullptr, WM_TIMER, WM_TIMER)) {
    fired.push_back(msg.wParam);
    if (msg.wParam == kWide) KillTimer(hwnd_, kWide);
  }
  KillTimer(hwnd_, 2);
  EXPECT_EQ(std::vector<UINT_PTR>({kWide, 2}), fired);
}

// On the virtual clock: setting a timer again restarts its period, a timer
// has at most one WM_TIMER pending however many periods pass, and a killed
// timer sends nothing more.
TEST_F(MessageTest, SettingATimerAgainRestartsItsPeriod) {
  platform::UseVirtualClock(1000, FILETIME{0, 0x01d00000});
  MSG msg;
  auto timer_pending = [&msg] {
    return PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE;
  };
  // Due at 50; the second set at 40 moves it to 90, so nothing is pending at 60 and one message is
  // pending at 90.
  SetTimer(hwnd_, 5, 50, nullptr);
  platform::AdvanceVirtualClock(40);
  SetTimer(hwnd_, 5, 50, nullptr);
  platform::AdvanceVirtualClock(20);
  EXPECT_FALSE(timer_pending());
  platform::AdvanceVirtualClock(30);
  EXPECT_TRUE(timer_pending());
  EXPECT_EQ(5u, msg.wParam);
  // Four periods pass, yet the second peek shows that only one WM_TIMER is queued.
  platform::AdvanceVirtualClock(200);
  EXPECT_TRUE(timer_pending());
  EXPECT_FALSE(timer_pending());
  EXPECT_TRUE(KillTimer(hwnd_, 5));
  platform::AdvanceVirtualClock(200);
  EXPECT_FALSE(timer_pending());
  // Puts the real clock back, so later tests do not run on the virtual clock.
  platform::UseRealClock();
}

TEST_F(MessageTest, ThreadTimerCallsItsProcedure) {
  // Static because the callback must be a captureless lambda to convert to TIMERPROC.
  static int calls = 0;
  // A null window with id 0 makes a thread timer whose id is chosen and returned.
  UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
  ASSERT_NE(0u, id);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), msg.message);
  // Dispatching the WM_TIMER is what runs the timer procedure.
  DispatchMessageW(&msg);
  EXPECT_EQ(1, calls);
  KillTimer(nullptr, id);
}

TEST_F(MessageTest, QueueStatusReportsPresentAndNew) {
  // Clears the new bits, so the next call sees only what arrives after it.
  GetQueueStatus(QS_ALLINPUT);
  PostMessageW(hwnd_, WM_APP, 0, 0);
  DWORD status = GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(static_cast<DWORD>(QS_POSTMESSAGE), HIWORD(status));
  // The high word holds kinds of input present; the low word holds kinds new since the last call,
  // which the second call shows as cleared.
  EXPECT_EQ(static_cast<DWORD>(QS_POSTMESSAGE), LOWORD(status));
  status = GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(static_cast<DWORD>(QS_POSTMESSAGE), HIWORD(status));
  EXPECT_EQ(0u, LOWORD(status));
  InvalidateRect(hwnd_, nullptr, FALSE);
  EXPECT_EQ(static_cast<DWORD>(QS_PAINT), HIWORD(GetQueueStatus(QS_PAINT)));
}

TEST_F(MessageTest, CrossThreadSendWhoseReceiverSendsBackCompletes) {
  g_peer = hwnd_;
  std::atomic<HWND> remote{nullptr};
  std::thread receiver([&] {
    // The window belongs to the receiver thread, so sends to it must be served by that thread's
    // loop.
    HWND own = MakeWindow();
    remote = own;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    DestroyWindow(own);
  });
  // The receiver's window appears once it runs; serve nothing meanwhile.
  while (!remote.load()) std::this_thread::yield();
  // kPing: the receiver sends kPong(5) back here; we answer 12 while waiting.
  EXPECT_EQ(112, SendMessageW(remote.load(), kPing, 5, 0));
  DWORD thread_id = GetWindowThreadProcessId(remote.load(), nullptr);
  // WM_QUIT ends the receiver's GetMessageW loop, after which it destroys its window.
  EXPECT_TRUE(PostThreadMessageW(thread_id, WM_QUIT, 0, 0));
  receiver.join();
  EXPECT_FALSE(IsWindow(remote.load()));
}

TEST_F(MessageTest, WindowsOfAnEndedThreadAreGoneAndSendsToThemReturn) {
  HWND orphan = nullptr;
  std::thread maker([&] { orphan = MakeWindow(); });
  maker.join();
  // A window is gone once its creating thread has ended, and a send to it returns 0 instead of
  // blocking.
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_EQ(0, SendMessageW(orphan, kPong, 1, 0));
}

// A handle that waits see as signaled while the flag is set. The flag is written under WaitLock
// and followed by NotifyWaitersLocked, so blocked waits recheck it.
class FlagObject : public platform::KernelObject {
 public:
  bool IsSignaledLocked() const override { return signaled; }
  bool signaled = false;
};

TEST_F(MessageTest, MsgWaitReturnsForHandlesAndInput) {
  auto object = std::make_shared<FlagObject>();
  HANDLE handle = platform::RegisterHandle(object);
  HANDLE handles[1] = {handle};
  // Zero timeout with nothing signaled and nothing queued gives WAIT_TIMEOUT.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT),
            MsgWaitForMultipleObjectsEx(1, handles, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE));

  std::thread signaller([&] {
    std::lock_guard<std::mutex> hold(platform::WaitLock());
    object->signaled = true;
    platform::NotifyWaitersLocked();
  });
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0),
            MsgWaitForMultipleObjectsEx(1, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE));
  signaller.join();
  object->signaled = false;

  DWORD thread_id = GetWindowThreadProcessId(hwnd_, nullptr);
  std::thread poster([&] { PostThreadMessageW(thread_id, WM_APP, 0, 0); });
  // WAIT_OBJECT_0 plus the handle count (1) means queue input ended the wait.
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0 + 1),
            MsgWaitForMultipleObjectsEx(1, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE));
  poster.join();
  // Input already queued counts with MWMO_INPUTAVAILABLE even when seen.
  GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0 + 1),
            MsgWaitForMultipleObjectsEx(1, handles, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE));
  // The posted message does not match a QS_PAINT mask, so the wait times out.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT),
            MsgWaitForMultipleObjectsEx(1, handles, 0, QS_PAINT, MWMO_INPUTAVAILABLE));

  // A value never returned by RegisterHandle fails the wait and sets ERROR_INVALID_HANDLE.
  HANDLE bad[1] = {reinterpret_cast<HANDLE>(0x7777777)};
  EXPECT_EQ(WAIT_FAILED, MsgWaitForMultipleObjectsEx(1, bad, 0, QS_ALLINPUT, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  CloseHandle(handle);
}

}  // namespace
