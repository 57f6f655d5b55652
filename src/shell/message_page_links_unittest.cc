// The message page's top bar once the shell has registered its links, as
// the program does at start-up: the page opens the contact chooser of its
// own, and the shell's settings and upgrade pages through the links.
#include <functional>

#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "contact/contact_manager.h"
#include "gtest/gtest.h"
#include "msg/msg_test_support.h"
#include "screens/msg/chat_screen_test.h"
#include "screens/msg/message_view.h"
#include "screens/tweet/select_contacts_view.h"
#include "shell/account_upgrade_views.h"
#include "shell/setting_view.h"
#include "shell/subsystem_hooks.h"

namespace shell {
namespace {

class MessagePageLinksTest : public msg_ui_testing::ScreenTest<msg_testing::ServicePhoneTest> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (HasFatalFailure()) return;
    contact::ContactManager::ResetCacheForTesting();
    page_ = new MessageView;
    MakeWindowWith(page_);
  }
  void TearDown() override {
    CloseWindow();
    contact::ContactManager::ResetCacheForTesting();
    ScreenTest::TearDown();
  }

  MessageView* page_ = nullptr;
};

TEST_F(MessagePageLinksTest, TheTopBarOpensTheChooserTheSettingsAndTheUpgrade) {
  // The shell's pages, as the program registers them at start-up.
  RegisterSubsystemHooks();
  LoginService* login = LoginService::GetInstance();
  const struct {
    const char16_t* id;
    std::function<bool(views::View*)> opened;
    bool upgrading;
  } cases[] = {
      {u"conversation", [](views::View* v) { return !!dynamic_cast<wuzo::SelectContactsView*>(v); },
       false},
      {u"setting_view", [](views::View* v) { return !!dynamic_cast<SettingView*>(v); }, false},
      {u"be_formal_user", [](views::View* v) { return !!dynamic_cast<RegisterMobileView*>(v); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.id));
    msg_ui_testing::Press(page_, c.id);
    Settle();
    EXPECT_TRUE(c.opened(Top()));
    EXPECT_EQ(c.upgrading, !!(login->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST));
    ASSERT_NO_FATAL_FAILURE(PopTopBackTo(page_));
    login->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, false);
  }
  // Logged out, no new conversation starts.
  login->Logout();
  Settle();
  msg_ui_testing::Press(page_, u"conversation");
  EXPECT_EQ(page_, Top());
}

}  // namespace
}  // namespace shell
