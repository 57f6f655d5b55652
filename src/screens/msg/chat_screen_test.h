// For the in-process tests of the chat screens and their pieces: phones
// logged in as msg_testing::Owner with the resource bundle that views draw
// with, the UI loop the screen runs on, an optional page stack with its
// slides run out, and presses of a screen's buttons.
#ifndef WUZO_SCREENS_MSG_CHAT_SCREEN_TEST_H_
#define WUZO_SCREENS_MSG_CHAT_SCREEN_TEST_H_

#include <memory>
#include <string>
#include <type_traits>

#include "app/resource_bundle_test_util.h"
#include "layout/idle_message_loop.h"
#include "layout/page_stack_test_window.h"
#include "msg/msg_test_support.h"
#include "page_kit/page_test_child.h"
#include "platform/kernel/clock.h"
#include "views/controls/button/text_button.h"

// A logged-in phone under the virtual clock.
class ChatScreenTest : public msg_testing::LoggedInPhoneTest {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});
    ASSERT_NO_FATAL_FAILURE(LogIn(msg_testing::Owner()));
  }
  void TearDown() override {
    msg_testing::LoggedInPhoneTest::TearDown();
    platform::UseRealClock();
  }
};

namespace msg_ui_testing {

// Presses the button `id` of `listener`'s screen, as a tap on it would.
inline void Press(views::ButtonListener* listener, const std::u16string& id) {
  views::TextButton button(nullptr, u"");
  button.SetStringId(id);
  listener->ButtonPressed(&button, views::MouseEvent(views::Event::ET_MOUSE_RELEASED, 0, 0, 0));
}

// A phone logged in as msg_testing::Owner on the real clock, with the UI
// loop the screen `Screen` runs on. `Phone` is LoggedInPhoneTest, or
// ServicePhoneTest to sign in against the fake service. `view_` (the screen
// when the test owns it) goes first at the end; MakeWindow adds a
// full-screen window with a page stack, whose pages go next.
template <class Phone, class Screen = views::View>
class ScreenTest : public Phone {
 protected:
  void SetUp() override {
    if constexpr (std::is_base_of_v<msg_testing::ServicePhoneTest, Phone>)
      ASSERT_NO_FATAL_FAILURE(this->LogInWithService(msg_testing::Owner()));
    else
      ASSERT_NO_FATAL_FAILURE(this->LogIn(msg_testing::Owner()));
    EnsureResourceBundleForTesting();
  }
  void TearDown() override {
    view_.reset();
    window_.reset();
    Settle();
    Phone::TearDown();
  }

  void MakeWindow() {
    window_ = std::make_unique<layout::PageStackTestWindow>();
    Settle();
  }
  // MakeWindow with `page` pushed on its stack without the slide.
  void MakeWindowWith(views::View* page) {
    MakeWindow();
    navigation()->PushView(page, false);
    Settle();
  }
  // Runs the slides out and closes the window with its pages.
  void CloseWindow() {
    FinishAnimations();
    window_.reset();
  }
  layout::NavigationView* navigation() const { return window_->navigation(); }
  views::View* Top() const { return navigation()->GetTopView(); }
  // Runs the loop until the running slide, if any, has shown its last frame.
  void FinishAnimations() {
    if (layout::IsViewAnimationRunning()) {
      page_kit_testing::AnimationEndWatch watch;
      loop_.AddIdleHandler(&watch);
      loop_.Run();
      loop_.RemoveIdleHandler(&watch);
    }
    Settle();
  }
  // Takes the top page off at once, back to `page`.
  void PopTopBackTo(views::View* page) {
    FinishAnimations();
    navigation()->PopView(Top(), false, true);
    FinishAnimations();
    ASSERT_EQ(page, Top());
  }

  // Runs the tasks and messages that are due now.
  void Settle() { layout::RunPendingWork(&loop_); }

  layout::IdleMessageLoop loop_;
  std::unique_ptr<layout::PageStackTestWindow> window_;
  std::unique_ptr<Screen> view_;
};

}  // namespace msg_ui_testing

#endif  // WUZO_SCREENS_MSG_CHAT_SCREEN_TEST_H_
