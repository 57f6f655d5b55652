// The UI thread's message pump: it interleaves the thread's platform message
// queue, the loop's tasks and the ends of watched objects (worker threads).
//
// A hidden window of class "Wuzo_MessagePumpWindow" receives kMsgHaveWork
// when a task is posted (at most one is ever queued) and carries a window
// timer for delayed tasks, so tasks also run while another message loop (a
// modal dialog's) dispatches this thread's messages.
//
// Everything runs on the UI thread except ScheduleWork, which any thread may
// call. Watch callbacks run on the UI thread.
#ifndef WUZO_BASE_MESSAGE_PUMP_WIN_H_
#define WUZO_BASE_MESSAGE_PUMP_WIN_H_

#include <vector>

#include "base/message_pump.h"
#include "base/observer_list.h"
#include "base/time.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace base {

// The private message that wakes the pump; wParam is the pump.
const UINT kMsgHaveWork = WM_USER + 1;

class MessagePumpWin : public MessagePump {
 public:
  // Sees every platform message the pump handles, before and after.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void WillProcessMessage(const MSG& msg) = 0;
    virtual void DidProcessMessage(const MSG& msg) = 0;
  };
  typedef MessagePumpDispatcher Dispatcher;

  MessagePumpWin() = default;
  ~MessagePumpWin() override = default;

  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);
  void WillProcessMessage(const MSG& msg);
  void DidProcessMessage(const MSG& msg);

  // Runs one nested level; `dispatcher` (may be null) receives the messages
  // instead of their windows, and its false ends the run.
  void RunWithDispatcher(Delegate* delegate, Dispatcher* dispatcher);

  void Run(Delegate* delegate) override { RunWithDispatcher(delegate, nullptr); }
  void Quit() override;

  // Milliseconds until the earliest delayed task (rounded up, never below 0),
  // or -1 when there is none.
  int GetCurrentDelay() const;

 protected:
  struct RunState {
    Delegate* delegate;
    Dispatcher* dispatcher;
    bool should_quit;
    int run_depth;
  };

  virtual void DoRunLoop() = 0;

  ObserverList<Observer> observers_{ObserverList<Observer>::NOTIFY_ALL};
  TimeTicks delayed_work_time_;
  // 1 while a kMsgHaveWork is in flight; changed only by interlocked exchange.
  LONG have_work_ = 0;
  RunState* state_ = nullptr;
};

class MessagePumpForUI : public MessagePumpWin {
 public:
  typedef void (*WatchCallback)(HANDLE object, void* param);

  MessagePumpForUI();
  ~MessagePumpForUI() override;

  void ScheduleWork() override;
  void ScheduleDelayedWork(const TimeTicks& delayed_work_time) override;

  // Calls `callback`(object, param) on this thread each time the pump's wait
  // finds `object` signalled, until StopWatchingObject(object); a callback
  // for an object that stays signalled (an ended thread) removes its watch.
  // A handle already watched, or one beyond the wait's handle limit, is
  // refused and logged.
  void WatchObject(HANDLE object, WatchCallback callback, void* param);
  // Removes the watch of `object`; nothing happens when there is none.
  void StopWatchingObject(HANDLE object);

  HWND message_window() const { return message_hwnd_; }

 private:
  struct ObjectWatch {
    HANDLE object;
    WatchCallback callback;
    void* param;
  };

  static LRESULT CALLBACK WndProcThunk(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void DoRunLoop() override;
  void InitMessageWnd();
  void WaitForWork();
  void HandleWorkMessage();
  void HandleTimerMessage();
  bool ProcessNextWindowsMessage();
  bool ProcessMessageHelper(const MSG& msg);
  bool ProcessPumpReplacementMessage();
  // Drops watches whose handle no longer names an object (logged).
  void DropClosedWatches();

  HWND message_hwnd_ = nullptr;
  std::vector<ObjectWatch> watches_;
  std::vector<HANDLE> objects_;  // parallel to watches_, handed to the wait
};

// Makes TYPE_UI message loops use MessagePumpForUI. Done once by this file's
// own start-up code; calling it again is harmless.
void InstallMessagePumpForUI();

}  // namespace base

#endif  // WUZO_BASE_MESSAGE_PUMP_WIN_H_
