/*
 * Exercises MessagePumpForUI through a MessageLoopForUI on a virtual clock: coalesced wake-ups,
 * tasks inside foreign modal loops, delay rounding, WM_QUIT in nested runs, observers, dispatchers
 * and object watches. The fixture's window runs g_on_app_message on WM_APP, and each log entry is
 * tagged with the virtual milliseconds since start.
 */
#include "base/message_pump_win.h"

#include <functional>
#include <string>

#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "base/thread.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/thread.h"

namespace {

using base::FuncTask;

std::function<void()> g_on_app_message;

LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // TearDown resets the hook to null, so WM_APP does nothing unless a test sets it.
  if (message == WM_APP && g_on_app_message) g_on_app_message();
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class MessagePumpForUITest : public testing::Test {
 protected:
  void SetUp() override {
    platform::UseVirtualClock(1000, FILETIME{0, 0x01d00000});
    WNDCLASSW wc{};
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = u"WuzoPumpTest";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowW(u"WuzoPumpTest", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                          nullptr);
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    UnregisterClassW(u"WuzoPumpTest", nullptr);
    g_on_app_message = nullptr;
    platform::UseRealClock();
  }

  base::MessagePumpForUI* pump() { return static_cast<base::MessagePumpForUI*>(loop_.pump()); }
  void Post(std::function<void()> func) { loop_.PostTask(FROM_HERE, new FuncTask(func)); }
  void PostDelayed(int64_t ms, std::function<void()> func) {
    loop_.PostDelayedTask(FROM_HERE, new FuncTask(func), ms);
  }
  std::string At(const char* what) {
    return std::string(what) + "@" + std::to_string(platform::VirtualNowMs() - 1000) + " ";
  }

  base::MessageLoopForUI loop_;
  HWND hwnd_ = nullptr;
  std::string log_;
};

TEST_F(MessagePumpForUITest, ManyPostedTasksQueueOneWakeUp) {
  int ran = 0;
  int wake_ups = 0;
  Post([&] {
    for (int i = 0; i < 100; ++i) Post([&] { ++ran; });
    MSG msg;
    // Only the first of the 100 posts queues a kMsgHaveWork, because the other 99 find have_work_
    // already 1; so this drains exactly one. The repost below is needed because have_work_ would
    // otherwise stay 1 with nothing queued, and no later post could wake the pump.
    while (PeekMessageW(&msg, nullptr, base::kMsgHaveWork, base::kMsgHaveWork, PM_REMOVE)) {
      ++wake_ups;
    }
    // Put the wake-up back for the pump.
    PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    Post([&] { loop_.Quit(); });
  });
  loop_.Run();
  EXPECT_EQ(1, wake_ups);
  EXPECT_EQ(100, ran);
}

TEST_F(MessagePumpForUITest, TasksRunInsideAForeignModalLoop) {
  g_on_app_message = [&] {
    log_ += At("modal");
    Post([&] { log_ += At("task"); });
    PostDelayed(3, [&] {
      log_ += At("delayed");
      PostQuitMessage(0);
    });
    // A plain loop, as a message box runs.
    MSG msg;
    // This loop knows nothing of the pump. Tasks still run because kMsgHaveWork and WM_TIMER are
    // dispatched to the pump's hidden window.
    while (GetMessageW(&msg, nullptr, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    log_ += At("closed");
    // The GetMessage loop consumed the WM_QUIT, so the pump's own run needs its own Quit.
    loop_.Quit();
  };
  PostMessageW(hwnd_, WM_APP, 0, 0);
  loop_.Run();
  // The delayed task waited for the window timer's 10 ms minimum.
  EXPECT_EQ("modal@0 task@0 delayed@10 closed@10 ", log_);
}

TEST_F(MessagePumpForUITest, ADelayedTaskWaitsItsOwnTimeInThePumpsWait) {
  PostDelayed(3, [&] {
    log_ += At("delayed");
    loop_.Quit();
  });
  // The pump's own wait sleeps for GetCurrentDelay, not for the window timer's minimum, so the
  // task runs at 3.
  loop_.Run();
  EXPECT_EQ("delayed@3 ", log_);
}

TEST_F(MessagePumpForUITest, CurrentDelayRoundsUp) {
  EXPECT_EQ(-1, pump()->GetCurrentDelay());
  pump()->ScheduleDelayedWork(base::TimeTicks::Now() + base::TimeDelta::FromMicroseconds(5500));
  // 5.5 ms rounds up to 6 through ceil, so a wait never ends before the task is due.
  EXPECT_EQ(6, pump()->GetCurrentDelay());
  pump()->ScheduleDelayedWork(base::TimeTicks::Now() - base::TimeDelta::FromMilliseconds(5));
  // A time 5 ms in the past gives -5, which is clamped to 0.
  EXPECT_EQ(0, pump()->GetCurrentDelay());
  KillTimer(pump()->message_window(), reinterpret_cast<UINT_PTR>(pump()));
}

TEST_F(MessagePumpForUITest, QuitTakenByANestedRunEndsTheEnclosingRuns) {
  Post([&] {
    PostQuitMessage(5);
    // The nested Run takes WM_QUIT, marks itself to quit and reposts it. The outer Run then takes
    // it, quits and reposts it again, so one WM_QUIT with code 5 is left.
    loop_.Run();
    log_ += "inner ";
  });
  loop_.Run();
  log_ += "outer ";
  EXPECT_EQ("inner outer ", log_);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(5u, msg.wParam);
}

class LoggingObserver : public base::MessagePumpWin::Observer {
 public:
  void WillProcessMessage(const MSG& msg) override {
    if (msg.message == WM_APP) log += "will ";
  }
  void DidProcessMessage(const MSG& msg) override {
    if (msg.message == WM_APP) log += "did ";
  }
  std::string log;
};

class StopDispatcher : public base::MessagePumpDispatcher {
 public:
  bool Dispatch(const MSG& msg) override {
    if (msg.message == WM_APP) {
      log += "dispatch ";
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
  }
  std::string log;
};

TEST_F(MessagePumpForUITest, ObserversSeeMessagesAndADispatcherMayEndTheRun) {
  LoggingObserver observer;
  pump()->AddObserver(&observer);
  StopDispatcher dispatcher;
  PostMessageW(hwnd_, WM_APP, 0, 0);
  // WM_APP goes to the dispatcher instead of its window. The dispatcher's false ends the run only
  // after the observers' "did" call.
  loop_.Run(&dispatcher);
  pump()->RemoveObserver(&observer);
  EXPECT_EQ("will did ", observer.log);
  EXPECT_EQ("dispatch ", dispatcher.log);
}

class Worker : public base::Thread {
 public:
  // The empty body lets the thread end at once, which signals its handle.
  void ThreadMain() override {}
};

int g_watch_calls = 0;
DWORD g_watch_thread = 0;
base::MessageLoopForUI* g_loop = nullptr;

void OnWorkerEnded(HANDLE handle, void* param) {
  ++g_watch_calls;
  g_watch_thread = GetCurrentThreadId();
  Worker* worker = static_cast<Worker*>(param);
  // An ended thread's handle stays signalled, so the watch must be removed here, or every wait
  // would call this again.
  static_cast<base::MessagePumpForUI*>(g_loop->pump())->StopWatchingObject(handle);
  worker->Join();
  delete worker;
  g_loop->Quit();
}

TEST_F(MessagePumpForUITest, AWorkersEndCallsItsWatchOnceOnTheUIThread) {
  g_loop = &loop_;
  g_watch_calls = 0;
  g_watch_thread = 0;
  Worker* worker = new Worker;
  ASSERT_TRUE(worker->Start());
  HANDLE handle = worker->thread_handle();
  pump()->StopWatchingObject(reinterpret_cast<HANDLE>(0x4444));  // unknown: nothing happens
  pump()->WatchObject(handle, OnWorkerEnded, worker);
  pump()->WatchObject(handle, OnWorkerEnded, worker);  // refused
  loop_.Run();
  EXPECT_EQ(1, g_watch_calls);
  EXPECT_EQ(GetCurrentThreadId(), g_watch_thread);  // the UI thread, not the worker's
  // The loop still waits properly with the handle gone.
  PostDelayed(20, [&] {
    log_ += At("later");
    loop_.Quit();
  });
  loop_.Run();
  EXPECT_EQ(1, g_watch_calls);
  // With the watch removed, nothing signalled is left in the wait, so the task runs only after its
  // 20 ms.
  EXPECT_EQ(std::string::npos, log_.find("later@0"));
}

}  // namespace
