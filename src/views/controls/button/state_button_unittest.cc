/*
 * Drives a StateButton through a root view and the shell's pen simulation to check which presses
 * and releases click, with what event type and flags, and which state they leave. The clock is
 * virtual so the tap-and-hold wait is measured in ticks. Whether a pen-up is queued before the
 * press decides if the shell sees the pen still down when the button asks. RecordingListener keeps
 * each click's type and flags in order.
 */
#include "views/controls/button/state_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/message_loop.h"
#include "platform/kernel/clock.h"
#include "platform/shell/gesture.h"
#include "platform/user/input.h"
#include "platform/shell/shell.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

class RecordingListener : public ButtonListener {
 public:
  void ButtonPressed(Button* /*sender*/, const Event& event) override {
    types.push_back(event.GetType());
    flags.push_back(event.GetFlags());
  }
  std::vector<int> types;
  std::vector<int> flags;
};

// The widget's window sits at the screen origin, so its client points are
// screen points; the button is placed away from the window's origin.
class StateButtonTest : public testing::Test {
 protected:
  // The button spans x 40 to 140 and y 60 to 90, so (50, 70) is inside and x 200 outside; with the
  // window at the origin these are also the pen's screen points.
  void SetUp() override {
    platform::shell::ResetForTesting();
    platform::UseVirtualClock(1000, FILETIME{});
    widget_ = std::make_unique<TestWidget>(gfx::Rect(0, 0, 240, 320));
    contents_ = new View;
    widget_->SetContentsView(contents_);
    button_ = new StateButton(&listener_);
    button_->SetBounds(40, 60, 100, 30);
    contents_->AddChildView(button_);
  }
  void TearDown() override {
    // Lifts the pen and drains the queue so a hold left by one test cannot block the next.
    platform::InjectPen(platform::PenAction::kUp, POINT{0, 0});
    platform::RunUntilIdle();
    widget_.reset();
    platform::shell::ResetForTesting();
    platform::UseRealClock();
  }

  RootView* root() { return widget_->GetRootView(); }
  // Sent through the root view, so hit testing and dispatch to the button take place.
  void Press(int x, int y, int flags = Event::EF_LEFT_BUTTON_DOWN) {
    root()->OnMousePressed(MouseEvent(Event::ET_MOUSE_PRESSED, x, y, flags));
  }
  void Release(int x, int y, int flags = Event::EF_LEFT_BUTTON_DOWN, bool canceled = false) {
    root()->OnMouseReleased(MouseEvent(Event::ET_MOUSE_RELEASED, x, y, flags), canceled);
  }

  base::MessageLoopForUI loop_;
  RecordingListener listener_;
  std::unique_ptr<TestWidget> widget_;
  View* contents_ = nullptr;
  StateButton* button_ = nullptr;
};

TEST_F(StateButtonTest, HeldPenGivesOneClickWithTheAltFlag) {
  // Running until idle after only a pen-down leaves the pen held when the press arrives.
  platform::InjectPen(platform::PenAction::kDown, POINT{50, 70});
  platform::RunUntilIdle();
  const DWORD start = GetTickCount();
  Press(50, 70, Event::EF_LEFT_BUTTON_DOWN | Event::EF_SHIFT_DOWN);
  // The press waits exactly the hold time on the virtual clock.
  EXPECT_EQ(platform::shell::kHoldMs, GetTickCount() - start);
  ASSERT_EQ(1u, listener_.flags.size());
  EXPECT_EQ(Event::ET_MOUSE_PRESSED, listener_.types[0]);
  // The click keeps the press's own flags, shift included, and adds the alt flag.
  EXPECT_EQ(Event::EF_LEFT_BUTTON_DOWN | Event::EF_SHIFT_DOWN | Event::EF_ALT_DOWN,
            listener_.flags[0]);
  EXPECT_EQ(listener_.flags[0], button_->GetMouseEventFlags());
  // A hold click does not change the state, so the button stays pushed until its release.
  EXPECT_EQ(StateButton::STATE_PUSHED, button_->GetState());

  // The pen-up of that press, should it reach the button, clicks nothing.
  platform::InjectPen(platform::PenAction::kUp, POINT{50, 70});
  platform::RunUntilIdle();
  Release(50, 70);
  EXPECT_EQ(1u, listener_.flags.size());
  EXPECT_EQ(StateButton::STATE_NORMAL, button_->GetState());

  // The next press is an ordinary tap again.
  platform::InjectPen(platform::PenAction::kDown, POINT{50, 70});
  platform::InjectPen(platform::PenAction::kUp, POINT{50, 70});
  // Down and up are both queued before the press, so the shell sees no hold and the release makes
  // the click.
  Press(50, 70);
  platform::RunUntilIdle();
  Release(50, 70);
  ASSERT_EQ(2u, listener_.flags.size());
  EXPECT_EQ(Event::EF_LEFT_BUTTON_DOWN, listener_.flags[1]);
}

TEST_F(StateButtonTest, TapGivesOnePlainClickWithoutWaiting) {
  platform::InjectPen(platform::PenAction::kDown, POINT{50, 70});
  platform::InjectPen(platform::PenAction::kUp, POINT{50, 70});
  const DWORD start = GetTickCount();
  Press(50, 70);
  // With the pen-up already queued, the press returns without advancing the clock.
  EXPECT_EQ(0u, GetTickCount() - start);
  EXPECT_TRUE(listener_.flags.empty());
  EXPECT_EQ(StateButton::STATE_PUSHED, button_->GetState());
  platform::RunUntilIdle();
  Release(50, 70);
  ASSERT_EQ(1u, listener_.flags.size());
  EXPECT_EQ(Event::ET_MOUSE_RELEASED, listener_.types[0]);
  EXPECT_EQ(Event::EF_LEFT_BUTTON_DOWN, listener_.flags[0]);
  // A clicking release leaves the button hot, not normal.
  EXPECT_EQ(StateButton::STATE_HOT, button_->GetState());
}

TEST_F(StateButtonTest, ReleasesThatClickNothing) {
  struct Case {
    const char* what;
    int press_flags;
    int release_x;
    bool canceled;
    bool scrolling;
    StateButton::ButtonState pressed_state;
    // Each case gives the press flags, where the release lands, whether it is canceled or comes
    // while the root scrolls, and the states expected after press and release.
    StateButton::ButtonState end_state;
  } cases[] = {
      {"right button", Event::EF_RIGHT_BUTTON_DOWN, 50, false, false, StateButton::STATE_NORMAL,
       StateButton::STATE_HOT},
      {"outside", Event::EF_LEFT_BUTTON_DOWN, 200, false, false, StateButton::STATE_PUSHED,
       StateButton::STATE_NORMAL},
      {"canceled", Event::EF_LEFT_BUTTON_DOWN, 50, true, false, StateButton::STATE_PUSHED,
       StateButton::STATE_NORMAL},
      {"after a scroll", Event::EF_LEFT_BUTTON_DOWN, 50, false, true, StateButton::STATE_PUSHED,
       StateButton::STATE_NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::InjectPen(platform::PenAction::kDown, POINT{50, 70});
    platform::InjectPen(platform::PenAction::kUp, POINT{50, 70});
    // A right-button press is not triggerable, so it never enters pushed.
    Press(50, 70, c.press_flags);
    EXPECT_EQ(c.pressed_state, button_->GetState());
    platform::RunUntilIdle();
    root()->SetScrolling(c.scrolling);
    Release(c.release_x, 70, c.press_flags, c.canceled);
    root()->SetScrolling(false);
    EXPECT_TRUE(listener_.flags.empty());
    EXPECT_EQ(c.end_state, button_->GetState());
    // Resets the state for the next case; no case may click, so the listener stays empty
    // throughout.
    button_->SetState(StateButton::STATE_NORMAL);
  }
}

TEST_F(StateButtonTest, DraggingOutAndBackDecidesTheClick) {
  platform::InjectPen(platform::PenAction::kDown, POINT{50, 70});
  platform::InjectPen(platform::PenAction::kUp, POINT{50, 70});
  Press(50, 70);
  platform::RunUntilIdle();
  root()->OnMouseDragged(
      MouseEvent(Event::ET_MOUSE_DRAGGED, 200, 70, Event::EF_LEFT_BUTTON_DOWN));
  EXPECT_EQ(StateButton::STATE_NORMAL, button_->GetState());
  root()->OnMouseDragged(MouseEvent(Event::ET_MOUSE_DRAGGED, 60, 70, Event::EF_LEFT_BUTTON_DOWN));
  EXPECT_EQ(StateButton::STATE_PUSHED, button_->GetState());
  // Back inside with the left button, the release still clicks once.
  Release(60, 70);
  EXPECT_EQ(1u, listener_.flags.size());
}

TEST_F(StateButtonTest, KeysAndEnabling) {
  // 32 and 13 are the space and return key codes the button handles.
  KeyEvent space_down(Event::ET_KEY_PRESSED, 32, 0, 1, 0);
  KeyEvent space_up(Event::ET_KEY_RELEASED, 32, 0, 1, 0);
  KeyEvent return_down(Event::ET_KEY_PRESSED, 13, 0, 1, 0);
  EXPECT_TRUE(button_->OnKeyPressed(space_down));
  EXPECT_EQ(StateButton::STATE_PUSHED, button_->GetState());
  EXPECT_TRUE(listener_.flags.empty());
  EXPECT_TRUE(button_->OnKeyReleased(space_up));
  EXPECT_EQ(1u, listener_.flags.size());
  EXPECT_TRUE(button_->OnKeyPressed(return_down));
  EXPECT_EQ(2u, listener_.flags.size());
  // A key click resets the recorded mouse flags to 0.
  EXPECT_EQ(0, button_->GetMouseEventFlags());

  button_->SetState(StateButton::STATE_HOT);
  // Disabling replaces the hot state.
  button_->SetEnabled(false);
  EXPECT_EQ(StateButton::STATE_DISABLED, button_->GetState());
  EXPECT_FALSE(button_->OnKeyPressed(return_down));
  EXPECT_FALSE(button_->IsFocusable());
  button_->SetEnabled(true);
  // Re-enabling returns to normal and clicks nothing.
  EXPECT_EQ(StateButton::STATE_NORMAL, button_->GetState());
  EXPECT_EQ(2u, listener_.flags.size());

  EXPECT_TRUE(button_->AcceleratorPressed(Accelerator(13, Event::EF_CONTROL_DOWN)));
  ASSERT_EQ(3u, listener_.flags.size());
  EXPECT_EQ(Event::ET_KEY_RELEASED, listener_.types[2]);
  // The accelerator reaches the listener as a key release carrying only its modifiers.
  EXPECT_EQ(Event::EF_CONTROL_DOWN, listener_.flags[2]);
}

TEST_F(StateButtonTest, PointerAndFocusMoveBetweenNormalAndHot) {
  button_->SetState(StateButton::STATE_HOT);
  // Called on the button directly, so points are in its own coordinates and x 500 lies outside its
  // 100-pixel width.
  button_->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 500, 5, 0));
  EXPECT_EQ(StateButton::STATE_NORMAL, button_->GetState());
  button_->OnMouseEntered(MouseEvent(Event::ET_MOUSE_ENTERED, 5, 5, 0));
  EXPECT_TRUE(button_->IsHotTracked());
  button_->WillLoseFocus();
  EXPECT_EQ(StateButton::STATE_NORMAL, button_->GetState());
}

}  // namespace
}  // namespace views
