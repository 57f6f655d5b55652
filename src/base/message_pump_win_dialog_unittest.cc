/*
 * Checks that a modal dialog opened inside a UI loop still runs the loop's posted and delayed
 * tasks and still shows thread messages to pump observers. The owner window opens the dialog from
 * a posted message. The dialog's init posts a task and a 50 ms delayed task, and that task posts a
 * thread message. NoteObserver turns the thread message into EndDialog, and the owner then quits
 * the loop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/message_loop.h"
#include "base/message_pump_win.h"
#include "base/test_tasks.h"
#include "platform/kernel/builtin_resource.h"
#include "platform/kernel/clock.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/kernel/module.h"
#include "platform/kernel/thread.h"
#include "platform/user/window.h"

namespace {

const UINT kOpenDialog = WM_APP + 10;
const UINT kNote = WM_APP + 11;

using base::FuncTask;

std::string g_log;
HWND g_dialog = nullptr;
INT_PTR g_result = 0;

// Tags an event with the virtual time since the clock was set to 1000 ms, so a reading of 1050
// gives "@50".
std::string At(const char* what) {
  return std::string(what) + "@" + std::to_string(platform::VirtualNowMs() - 1000) + " ";
}

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  g_dialog = hwnd;
  base::MessageLoop* loop = base::MessageLoop::current();
  loop->PostTask(FROM_HERE, new FuncTask([] { g_log += At("task"); }));
  loop->PostDelayedTask(FROM_HERE, new FuncTask([] {
                          g_log += At("timer");
                          // The message has no window, so it can only reach NoteObserver through
                          // the pump's thread message hook while the dialog's own loop pulls it
                          // from the queue.
                          PostThreadMessageW(GetCurrentThreadId(), kNote, 0, 0);
                        }),
                        50);
  return 0;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kOpenDialog) {
    g_result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129), hwnd, DialogProc,
                               0);
    g_log += At("ended");
    base::MessageLoop::current()->Quit();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Ends the dialog when it sees the thread message.
class NoteObserver : public base::MessagePumpWin::Observer {
 public:
  void WillProcessMessage(const MSG& msg) override {
    if (msg.hwnd || msg.message != kNote) return;
    // IsWindow shows whether the note arrived while the dialog still existed; the expected log
    // requires "note-in-dialog".
    g_log += At(IsWindow(g_dialog) ? "note-in-dialog" : "note");
    EndDialog(g_dialog, 77);
  }
  void DidProcessMessage(const MSG&) override {}
};

}  // namespace

TEST(MessagePumpDialogTest, TasksTimersAndThreadMessagesKeepRunningInsideAModalDialog) {
  platform::UseVirtualClock(1000, FILETIME{0, 0x01d00000});
  g_log.clear();
  {
    base::MessageLoopForUI loop;
    NoteObserver observer;
    loop.AddObserver(&observer);
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = u"WuzoPumpDialogTest";
    RegisterClassW(&wc);
    HWND owner = CreateWindowW(u"WuzoPumpDialogTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    PostMessageW(owner, kOpenDialog, 0, 0);
    loop.Run();
    // Everything after the task happens at 50: the timer fires at its delay, and the note and the
    // dialog's end follow without further waiting.
    EXPECT_EQ("task@0 timer@50 note-in-dialog@50 ended@50 ", g_log);
    EXPECT_EQ(77, g_result);
    loop.RemoveObserver(&observer);
    DestroyWindow(owner);
    UnregisterClassW(u"WuzoPumpDialogTest", nullptr);
  }
  platform::UseRealClock();
}
