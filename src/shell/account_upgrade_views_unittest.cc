// A guest becomes a registered user on the screen, in a child process
// against the fake service: the number is bound, the login page takes the
// SMS password, the profile is completed; and the pages' refusals and
// failures. Each screen saved at both sizes.
#include "shell/account_upgrade_views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "fake_service/reply.h"
#include "page_kit/account_messages.h"
#include "page_kit/page_message.h"
#include "page_kit/page_test_util.h"

namespace shell {
namespace {

using fake_service::Reply;
using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;
using page_kit_testing::ScriptChild;

// The page under the account pages, where they return to.
class BasePage : public views::View {};

// Notes the thread messages the pages post.
class PostedMessages : public base::MessagePumpWin::Observer {
 public:
  void WillProcessMessage(const MSG& msg) override {
    if (!msg.hwnd && msg.message == page_kit::kMsgProfileCompleted) ++profile_completed;
  }
  void DidProcessMessage(const MSG& /*msg*/) override {}
  int profile_completed = 0;
};

// argv: out, server URL, mode. "upgrade": the whole upgrade with its
// refusals; "failures": each page's own text when the service gives none;
// "keyboard": each form's button with the soft keyboard up.
WUZO_CHILD_MAIN(upgrade_flow) {
  if (argc < 4) return 2;
  const std::string mode = argv[3];
  ScriptChild child(argv[2]);
  std::u16string error;
  if (!LoginService::GetInstance()->CreateGuestAccount(&error)) return 3;
  std::vector<std::u16string> messages;
  PostedMessages posted;
  child.loop()->AddObserver(&posted);
  auto* base = new BasePage;
  child.navigation()->PushView(base, false);
  LoginService* service = LoginService::GetInstance();
  PageScript script(&child, argv[1]);
  script.AnswerMessages(&messages, {{u"请在收到短信后登录并完善个人信息", "message-bound"}});
  // The profile page, run modally as the settings page runs it, and its end.
  layout::WindowMessageRunner runner;
  bool profile_done = false;
  const auto open_profile = [&] {
    script.Add([&] {
      runner.Post([&] {
        RunCompleteProfile(base);
        profile_done = true;
      });
      return true;
    });
    script.WaitFor([&] { return dynamic_cast<CompleteProfileView*>(script.top()) != nullptr; });
  };
  const auto close_profile = [&] {
    script.Add([&] {
      base::MessageLoop::current()->Quit();
      return true;
    });
    script.WaitFor([&] { return profile_done; });
  };
  if (mode == "keyboard") {
    script.Add([&] {
      child.navigation()->PushView(new FirstRunLoginView, false);
      return true;
    });
    script.WaitFor([&] { return dynamic_cast<FirstRunLoginView*>(script.top()) != nullptr; });
    script.CheckFormAboveKeyboard([&] { return script.top(); }, "first-run-login-keyboard", 30);
    // On each form one tap on its button acts while the keyboard is up.
    script.TapActionOverKeyboard(1, u"", u"login", "first-run-login-keyboard-tap", 40);
    script.Check(41, [&] { return static_cast<FirstRunLoginView*>(script.top())->prompt_visible(); });
    script.Add([&] {
      child.navigation()->PushView(new RegisterMobileView, false);
      return true;
    });
    script.WaitFor([&] { return dynamic_cast<RegisterMobileView*>(script.top()) != nullptr; });
    script.TapActionOverKeyboard(0, u"", u"ok", "register-mobile-keyboard", 42);
    script.Check(43, [&] { return messages == std::vector<std::u16string>{u"号码不能为空"}; });
    open_profile();
    script.TapActionOverKeyboard(1, u"", u"ok", "profile-keyboard", 44);
    script.Check(45, [&] { return messages.back() == u"姓名/密码不能为空"; });
    close_profile();
    return script.Run();
  }
  script.Add([&] {
    // The opener sets the upgrade bit before it shows the page.
    service->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, true);
    child.navigation()->PushView(new RegisterMobileView, false);
    return true;
  });
  script.Check(10, [&] {
    auto* page = dynamic_cast<RegisterMobileView*>(script.top());
    return page && page->country_text() == u"中国(+86)";
  });
  script.Save("register-mobile");
  script.Tap(u"ok");
  script.Check(11, [&] { return messages == std::vector<std::u16string>{u"号码不能为空"}; });
  script.Type(0, u"13900000002");
  script.Tap(u"ok");
  if (mode == "failures") {
    script.Check(12, [&] { return messages.back() == u"注册失败"; });
    script.Add([&] {
      // A login page of its own, to see its failure.
      child.navigation()->PushView(new FirstRunLoginView, false);
      return true;
    });
    script.Type(0, u"13900000002");
    script.Type(1, u"123456");
    script.Tap(u"login");
    script.Check(13, [&] {
      auto* page = dynamic_cast<FirstRunLoginView*>(script.top());
      return page && page->prompt_visible() && page->prompt_text() == u"请检查网络";
    });
    script.Save("first-run-login-failed");
    // "back" abandons the upgrade: the bit goes.
    script.Tap(u"back");
    script.Check(14, [&] {
      return !(service->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST) &&
             dynamic_cast<RegisterMobileView*>(script.top());
    });
    open_profile();
    script.Type(0, u"李四");
    script.Type(1, u"newpass1");
    script.Tap(u"ok");
    script.Check(15, [&] {
      return messages.back() == u"提交失败" && dynamic_cast<CompleteProfileView*>(script.top());
    });
    close_profile();
    return script.Run();
  }
  // The registration page is replaced by the login page with the number.
  script.WaitFor([&] { return dynamic_cast<FirstRunLoginView*>(script.top()) != nullptr; });
  script.Check(20, [&] {
    auto* page = static_cast<FirstRunLoginView*>(script.top());
    return messages.back() == u"请在收到短信后登录并完善个人信息" &&
           page->number_text() == u"13900000002" &&
           child.navigation()->GetChildViewAt(0) == base &&
           child.navigation()->GetChildViewCount() == 2;
  });
  script.Save("first-run-login");
  script.Tap(u"login");
  script.Check(21, [&] {
    auto* page = static_cast<FirstRunLoginView*>(script.top());
    return page->prompt_visible() && page->prompt_text() == u"您还没有输入密码";
  });
  script.Save("first-run-login-prompt");
  script.Type(1, u"654321");
  script.Tap(u"login");
  // The service asks for the profile: it runs over the login page.
  script.WaitFor([&] { return dynamic_cast<CompleteProfileView*>(script.top()) != nullptr; });
  script.Save("complete-profile");
  script.Tap(u"ok");
  script.Check(22, [&] { return messages.back() == u"姓名/密码不能为空"; });
  script.Type(0, u"李四");
  script.Type(1, u"newpass1");
  script.Tap(u"ok");
  script.WaitFor([&] { return script.top() == base; });
  script.Check(23, [&] {
    return !(service->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST) &&
           service->user_status() == 3 && service->user_name() == u"13900000002" &&
           posted.profile_completed == 1;
  });
  script.Save("upgrade-done");
  const int code = script.Run();
  child.loop()->RemoveObserver(&posted);
  return code;
}

class AccountUpgradeTest : public PageProcessTest {
 protected:
  void SetUp() override {
    PageProcessTest::SetUp();
    ServeGuestAccount();
  }
};

TEST_F(AccountUpgradeTest, AGuestBindsItsNumberLogsInAndCompletesItsProfile) {
  service_->SetReplies("register/exp_create.json", {Reply::Json(200, nlohmann::json::object())});
  service_->SetReplies("register/exp_verify.json",
                       {Reply::Json(200, {{"uid", kGuestUid}, {"user_status", 1}, {"name", ""}})});
  service_->SetReplies("user/personal.json", {Reply::Json(200, {{"user_status", "3"}})});
  ASSERT_NO_FATAL_FAILURE(RunPageOnBothScreens("upgrade_flow", {"upgrade"}, "upgrade_"));
  // Each run: one bind (the empty number sent nothing), one verify, one
  // profile, all signed by the guest.
  std::vector<fake_service::RecordedRequest> binds = service_->RequestsTo("register/exp_create.json");
  ASSERT_EQ(2u, binds.size());
  EXPECT_EQ(kGuestToken, binds[0].token);
  EXPECT_NE(std::string::npos, binds[0].body.find("\"mobile\":\"13900000002\""));
  std::vector<fake_service::RecordedRequest> verifies = service_->RequestsTo("register/exp_verify.json");
  ASSERT_EQ(2u, verifies.size());
  EXPECT_NE(std::string::npos, verifies[0].body.find("\"password\":\"654321\""));
  std::vector<fake_service::RecordedRequest> profiles = service_->RequestsTo("user/personal.json");
  ASSERT_EQ(2u, profiles.size());
  EXPECT_EQ("李四", nlohmann::json::parse(profiles[0].body).value("realname", ""));
}

TEST_F(AccountUpgradeTest, EachFormsButtonShowsAboveTheKeyboardAndOneTapActs) {
  RunPageOnBothScreens("upgrade_flow", {"keyboard"}, "upgrade_keyboard_");
}

TEST_F(AccountUpgradeTest, FailuresWithoutAServiceTextShowThePagesOwnText) {
  for (const char* path : {"register/exp_create.json", "register/exp_verify.json",
                           "user/personal.json"})
    service_->SetReplies(path, {Reply::Json(500, {{"error", "down"}})});
  RunPageOnBothScreens("upgrade_flow", {"failures"}, "upgrade_failures_");
}

}  // namespace
}  // namespace shell
