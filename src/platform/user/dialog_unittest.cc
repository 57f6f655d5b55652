/*
 * Tests the modal dialog loop with dialog resource 129 of the test program. Each test scripts the
 * dialog procedure through g_on_message, and the procedure first records every message in g_seen.
 * SetUp gives every test a visible 300 by 400 popup owner at (10, 20) and installs RecordingHook.
 * The hook collects windowless messages in g_hooked and, once g_end_on_hook is set, ends that
 * dialog with 42. TearDown removes the hook and the script before it destroys the owner.
 */
#include "platform/user/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/kernel/builtin_resource.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/kernel/module.h"
#include "platform/kernel/thread.h"
#include "platform/user/window.h"

namespace {

// Posted to the dialog so that a step runs inside the running modal loop, after WM_INITDIALOG has
// returned and the owner has been disabled.
const UINT kStep = WM_APP + 1;
// Posted to the thread with no window, so the loop hands it to the hook and not to a procedure.
const UINT kThreadNote = WM_APP + 2;

// What the dialog procedure of the running test does per message.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_on_message;
std::vector<UINT> g_seen;

// With no script set it answers 0, so every message gets the default processing.
INT_PTR CALLBACK TestDialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back(message);
  return g_on_message ? g_on_message(hwnd, message, wparam, lparam) : 0;
}

std::vector<MSG> g_hooked;
// Set from inside the loop, so the hook ends the dialog only for thread messages that arrive after
// that point.
HWND g_end_on_hook = nullptr;

void RecordingHook(const MSG& msg, void* context) {
  // The context must be the one passed to SetThreadMessageHook in SetUp.
  EXPECT_EQ(&g_hooked, context);
  g_hooked.push_back(msg);
  if (g_end_on_hook) EndDialog(g_end_on_hook, 42);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WuzoDialogTest";
    RegisterClassW(&wc);
    owner_ = CreateWindowW(u"WuzoDialogTest", u"", WS_POPUP | WS_VISIBLE, 10, 20, 300, 400,
                           nullptr, nullptr, nullptr, nullptr);
    g_seen.clear();
    g_hooked.clear();
    g_end_on_hook = nullptr;
    platform::SetThreadMessageHook(RecordingHook, &g_hooked);
  }
  void TearDown() override {
    platform::SetThreadMessageHook(nullptr, nullptr);
    g_on_message = nullptr;
    DestroyWindow(owner_);
    platform::RunUntilIdle();
    UnregisterClassW(u"WuzoDialogTest", nullptr);
  }
  // Loads RT_DIALOG 129 from the test program's own module.
  INT_PTR RunTemplate129(LPARAM param) {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(129), owner_,
                           TestDialogProc, param);
  }
  HWND owner_ = nullptr;
};

}  // namespace

TEST_F(DialogTest, ModalLoopRunsUntilEndDialogAndHandsThreadMessagesToTheHook) {
  HWND dialog = nullptr;
  bool owner_enabled_inside = true;
  bool visible_inside = false;
  RECT inside{};
  g_on_message = [&](HWND hwnd, UINT message, WPARAM, LPARAM lparam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      EXPECT_EQ(1234, lparam);
      dialog = hwnd;
      // Defers the checks to kStep, because during WM_INITDIALOG the owner is still enabled and
      // the dialog is still hidden.
      PostMessageW(hwnd, kStep, 0, 0);
    } else if (message == kStep) {
      owner_enabled_inside = IsWindowEnabled(owner_) != FALSE;
      visible_inside = IsWindowVisible(hwnd) != FALSE;
      GetWindowRect(hwnd, &inside);
      // Set before the post, so the hook sees kThreadNote with g_end_on_hook set and ends the loop
      // with the 42 checked below.
      g_end_on_hook = hwnd;
      PostThreadMessageW(GetCurrentThreadId(), kThreadNote, 7, 8);
    }
    return 0;
  };
  EXPECT_EQ(42, RunTemplate129(1234));

  // The procedure saw nothing before WM_INITDIALOG, and no WM_CREATE.
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(static_cast<UINT>(WM_INITDIALOG), g_seen.front());
  // WM_CREATE goes to the dialog class alone, never to the procedure.
  EXPECT_EQ(g_seen.end(), std::find(g_seen.begin(), g_seen.end(), static_cast<UINT>(WM_CREATE)));
  ASSERT_EQ(1u, g_hooked.size());
  EXPECT_EQ(nullptr, g_hooked[0].hwnd);
  EXPECT_EQ(kThreadNote, g_hooked[0].message);
  EXPECT_EQ(7u, g_hooked[0].wParam);

  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(visible_inside);
  // 150 by 90 dialog units of an 8-point font, from the owner's corner.
  EXPECT_EQ(10, inside.left);
  EXPECT_EQ(20, inside.top);
  // The pixel size depends on the font's base units, so only a lower bound and the screen width
  // are checked.
  EXPECT_GT(inside.right - inside.left, 150);
  EXPECT_GT(inside.bottom - inside.top, 90);
  EXPECT_LE(inside.right - inside.left, platform::ScreenSize().cx);

  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(owner_, GetActiveWindow());
  // The dialog is gone, so EndDialog no longer finds a running modal dialog.
  EXPECT_FALSE(EndDialog(dialog, 1));
}

TEST_F(DialogTest, EndDialogDuringInitDialogReturnsWithoutRunningTheLoop) {
  g_on_message = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) EndDialog(hwnd, 5);
    return 0;
  };
  // Because EndDialog runs during WM_INITDIALOG the loop never takes this message: the hook stays
  // empty and the message is still queued below.
  PostThreadMessageW(GetCurrentThreadId(), kThreadNote, 0, 0);
  EXPECT_EQ(5, RunTemplate129(0));
  EXPECT_TRUE(g_hooked.empty());
  EXPECT_TRUE(IsWindowEnabled(owner_));
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, kThreadNote, kThreadNote, PM_REMOVE));
}

TEST_F(DialogTest, DialogEndedOtherwiseReturnsMinusOne) {
  struct Case {
    const char* what;
    bool destroy;  // else WM_QUIT
  } cases[] = {{"destroyed without EndDialog", true}, {"quit while running", false}};
  for (const Case& c : cases) {
    // The lambda captures c by reference, so each pass scripts the case it is running.
    g_on_message = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
      if (message == WM_INITDIALOG) PostMessageW(hwnd, kStep, 0, 0);
      if (message == kStep) {
        if (c.destroy) {
          DestroyWindow(hwnd);
        } else {
          PostQuitMessage(3);
        }
      }
      return 0;
    };
    EXPECT_EQ(-1, RunTemplate129(0)) << c.what;
    EXPECT_TRUE(IsWindowEnabled(owner_)) << c.what;
    MSG msg;
    // Only the quit case finds WM_QUIT posted again, with its exit code 3 kept.
    bool quit_again = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    EXPECT_EQ(!c.destroy, quit_again) << c.what;
    if (quit_again) {
      EXPECT_EQ(3u, msg.wParam);
    }
  }
}

TEST_F(DialogTest, ProcedureAnswersReplaceTheDefaultProcessing) {
  g_on_message = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    // Answering WM_CLOSE keeps the default processing from destroying it.
    if (message == WM_CLOSE) {
      PostMessageW(hwnd, kStep, 0, 0);
      return 1;
    }
    // The dialog can return 9 only because answering 1 to WM_CLOSE kept it alive; had it been
    // destroyed, the result would be -1.
    if (message == kStep) EndDialog(hwnd, 9);
    return 0;
  };
  EXPECT_EQ(9, RunTemplate129(0));
}

TEST_F(DialogTest, MissingOrUnreadableTemplatesFail) {
  EXPECT_EQ(-1, DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(4242), owner_,
                                TestDialogProc, 0));
  EXPECT_EQ(-1, DialogBoxIndirectParamW(nullptr, nullptr, owner_, TestDialogProc, 0));
  // A template that names a window class of its own.
  struct {
    DLGTEMPLATE header;
    WORD words[6];
  } with_class = {{WS_POPUP, 0, 0, 0, 0, 10, 10}, {0, u'X', 0, 0, 0, 0}};
  EXPECT_EQ(-1, DialogBoxIndirectParamW(nullptr, &with_class.header, owner_, TestDialogProc, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  // The template is rejected before any window exists, so the procedure never runs.
  EXPECT_TRUE(g_seen.empty());
  EXPECT_TRUE(IsWindowEnabled(owner_));
}
