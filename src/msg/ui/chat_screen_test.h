// For the tests of the chat screens' pieces: a phone logged in as
// msg_testing::Owner under the virtual clock, with the resource bundle that
// views draw with.
#ifndef WUZO_MSG_UI_CHAT_SCREEN_TEST_H_
#define WUZO_MSG_UI_CHAT_SCREEN_TEST_H_

#include "app/resource_bundle_test_util.h"
#include "msg/msg_test_support.h"
#include "platform/kernel/clock.h"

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

#endif  // WUZO_MSG_UI_CHAT_SCREEN_TEST_H_
