/*
 * Drives AcceleratorHandler::Dispatch directly with hand-built messages aimed at a test widget.
 * The widget's window procedure is replaced by one that records each key-down, key-up and char
 * message reaching it as "message:wParam " in a string. The record therefore shows exactly which
 * messages the handler let through to the window.
 */
#include "views/focus/accelerator_handler.h"

#include <string>

#include "base/message_loop.h"
#include "gtest/gtest.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

// Points at the live fixture's record. Null keeps RecordingProc from writing once the fixture is
// gone.
std::string* g_messages = nullptr;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_messages && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR))
    *g_messages += std::to_string(message) + ":" + std::to_string(wparam) + " ";
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class Target : public AcceleratorTarget {
 public:
  bool AcceleratorPressed(const Accelerator&) override { return true; }
};

class AcceleratorHandlerTest : public testing::Test {
 protected:
  AcceleratorHandlerTest() {
    g_messages = &messages_;
    // Replacing the window procedure makes every message DispatchMessageW delivers pass through
    // RecordingProc before the default handling.
    SetWindowLongPtrW(widget_.GetNativeView(), GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(RecordingProc));
    SetActiveWindow(widget_.GetNativeView());
    SetFocus(widget_.GetNativeView());
  }
  ~AcceleratorHandlerTest() override { g_messages = nullptr; }

  void Send(UINT message, WPARAM wparam) {
    MSG msg{};
    msg.hwnd = widget_.GetNativeView();
    msg.message = message;
    msg.wParam = wparam;
    // An lParam of 1 gives key events a repeat count of 1 (LOWORD) and message flags of 0
    // (HIWORD).
    msg.lParam = 1;
    EXPECT_TRUE(handler_.Dispatch(msg));
  }

  base::MessageLoopForUI loop_;
  TestWidget widget_;
  AcceleratorHandler handler_;
  std::string messages_;
};

// Both key-downs go to the registered target, which handles them, so both are swallowed and the
// second insert adds nothing. The char message is dispatched. The first key-up finds 'K' in the
// set and is dropped. The second key-up finds the set empty, so it is dispatched.
TEST_F(AcceleratorHandlerTest, AConsumedKeyDownSwallowsExactlyOneKeyUp) {
  Target target;
  widget_.GetFocusManager()->RegisterAccelerator(Accelerator('K', 0), &target);
  Send(WM_KEYDOWN, 'K');
  Send(WM_KEYDOWN, 'K');  // Auto-repeat: the key is remembered once.
  Send(WM_CHAR, 'k');
  Send(WM_KEYUP, 'K');
  Send(WM_KEYUP, 'K');
  EXPECT_EQ("258:107 257:75 ", messages_);
}

// No accelerator is registered for 'J', so ProcessAccelerator answers false and OnKeyDown returns
// true. The handler then dispatches both messages.
TEST_F(AcceleratorHandlerTest, KeysTheFocusManagerLetsGoAreDispatched) {
  Send(WM_KEYDOWN, 'J');
  Send(WM_KEYUP, 'J');
  EXPECT_EQ("256:74 257:74 ", messages_);
}

}  // namespace
}  // namespace views
