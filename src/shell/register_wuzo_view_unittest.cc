// Registration on the screen, in a child process against the fake service:
// the code requested, read from the SMS inbox stand-in and activated with a
// name, a password and a gender; the code typed later on the verify-code
// page; and starting over from there. Each screen saved at both sizes.
#include "shell/register_wuzo_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "fake_service/reply.h"
#include "layout/modal_view.h"
#include "layout/test_views.h"
#include "platform/kernel/program_folder.h"
#include "page_kit/page_message.h"
#include "page_kit/page_test_util.h"
#include "shell/verify_code_sms_test_util.h"

namespace shell {
namespace {

using fake_service::Reply;
using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;
using page_kit_testing::ScriptChild;
using shell_testing::DeliverCode;

constexpr char16_t kNumber[] = u"13900000003";

class BasePage : public views::View {};

// argv: out, server URL, mode: "auto" (code read from the SMS), "no_sms"
// (the inbox cannot be read), "later" (the verify-code page), "recheck"
// (from that page back to step one) or "keyboard" (each form's button
// tapped with the soft keyboard up).
WUZO_CHILD_MAIN(register_flow) {
  if (argc < 4) return 2;
  const std::string mode = argv[3];
  ScriptChild child(argv[2]);
  std::u16string error;
  if (!LoginService::GetInstance()->CreateGuestAccount(&error)) return 3;
  std::vector<std::u16string> messages;
  auto* base = new BasePage;
  child.navigation()->PushView(base, false);
  PageScript script(&child, argv[1]);
  script.AnswerMessages(&messages, {{u"注册成功", "message-registered"}});
  layout::WindowMessageRunner runner;
  bool modal_done = false;
  auto run_registration = [&] {
    runner.Post([&] {
      auto page = std::make_unique<RegisterWuzoView>();
      page->SetParentOwned(false);
      layout::RunViewModal(child.navigation(), page.get());
      modal_done = true;
    });
    return true;
  };
  if (mode == "auto") {
    if (!DeliverCode(u"【wuzo】您的注册验证码是 482913，请勿告诉他人")) return 4;
    script.Add(run_registration);
    script.WaitFor([&] { return dynamic_cast<RegisterWuzoView*>(script.top()) != nullptr; });
    script.Save("register-step-one");
    script.Tap(u"register");
    script.Check(10, [&] { return messages == std::vector<std::u16string>{u"手机号不能为空"}; });
    script.Type(0, kNumber);
    script.Tap(u"register");
    script.Check(11, [&] {
      auto* page = static_cast<RegisterWuzoView*>(script.top());
      return page->in_step_two() &&
             page->number_display() == u" 手机号码：13900000003  验证码：482913";
    });
    // The number and the code show whole, at either size.
    script.Check(18, [&] { return layout::CutTexts(script.top()).empty(); });
    script.Save("register-step-two");
    // The gender goes 1, 2, 1, 2 with each press.
    script.Tap(u"gender_change");
    script.Check(12, [&] { return static_cast<RegisterWuzoView*>(script.top())->gender() == 2; });
    script.Tap(u"gender_change");
    script.Check(13, [&] { return static_cast<RegisterWuzoView*>(script.top())->gender() == 1; });
    script.Tap(u"gender_change");
    script.Tap(u"ok");
    script.Check(14, [&] { return messages.back() == u"姓名不能为空"; });
    script.Type(1, u"王五");
    script.Tap(u"ok");
    script.Check(15, [&] { return messages.back() == u"密码不能为空"; });
    script.Type(2, u"pass123");
    script.Tap(u"ok");
    script.WaitFor([&] { return modal_done; });
    script.Check(16, [&] {
      return messages.back() == u"注册成功" && script.top() == base &&
             !LoginService::GetInstance()->waiting_verify_code();
    });
    return script.Run();
  }
  if (mode == "keyboard") {
    // On each form, the keyboard up for a field leaves the form's button
    // above it, and one tap on the button acts.
    if (!DeliverCode(u"【wuzo】您的注册验证码是 482913，请勿告诉他人")) return 4;
    script.Add(run_registration);
    script.WaitFor([&] { return dynamic_cast<RegisterWuzoView*>(script.top()) != nullptr; });
    script.TapActionOverKeyboard(0, u"", u"register", "register-step-one-keyboard", 40);
    script.Check(41, [&] { return messages == std::vector<std::u16string>{u"手机号不能为空"}; });
    script.TapActionOverKeyboard(0, kNumber, u"register", "register-step-one-typed", 42);
    script.Check(43, [&] { return static_cast<RegisterWuzoView*>(script.top())->in_step_two(); });
    // The step-one number field, hidden now, is the first field.
    script.TapActionOverKeyboard(1, u"", u"ok", "register-step-two-keyboard", 44);
    script.Check(45, [&] { return messages.back() == u"姓名不能为空"; });
    script.Tap(u"cancel_2");
    script.WaitFor([&] { return modal_done; });
    script.Add([&] {
      child.navigation()->PushView(new VerifyCodeView, false);
      return true;
    });
    script.WaitFor([&] { return dynamic_cast<VerifyCodeView*>(script.top()) != nullptr; });
    script.TapActionOverKeyboard(0, u"482913", u"ok", "verify-code-keyboard", 46);
    script.Check(47, [&] { return messages.back() == u"验证码错误"; });
    return script.Run();
  }
  if (mode == "no_sms") {
    // An inbox that cannot be read ends the wait for the code at once.
    std::error_code ignored;
    std::filesystem::create_directories(platform::DeviceFolder("sms") + "/inbox", ignored);
    script.AnswerMessages(&messages, {{u"自动读取验证码失败,请在收到验证短信后激活",
                                       "message-no-sms"}});
    script.Add(run_registration);
    script.WaitFor([&] { return dynamic_cast<RegisterWuzoView*>(script.top()) != nullptr; });
    script.Type(0, kNumber);
    script.Tap(u"register");
    script.WaitFor([&] { return modal_done; });
    // The registration page has gone; the code can be typed in later.
    script.Check(17, [&] {
      return messages ==
                 std::vector<std::u16string>{u"自动读取验证码失败,请在收到验证短信后激活"} &&
             script.top() == base && LoginService::GetInstance()->waiting_verify_code();
    });
    return script.Run();
  }
  // The service waits for the code sent to the number.
  if (!LoginService::GetInstance()->RequestVerifyCode(kNumber, &error)) return 5;
  script.Add([&] {
    child.navigation()->PushView(new VerifyCodeView, false);
    return true;
  });
  script.Check(20, [&] {
    auto* page = dynamic_cast<VerifyCodeView*>(script.top());
    return page && page->number_text() == u"注册手机号:13900000003";
  });
  if (mode == "recheck") {
    script.Tap(u"recheck");
    script.WaitFor([&] { return dynamic_cast<RegisterWuzoView*>(script.top()) != nullptr; });
    script.Check(21, [&] { return child.navigation()->GetChildViewCount() == 2; });
    script.Tap(u"cancel");
    script.WaitFor([&] { return script.top() == base; });
    return script.Run();
  }
  // "ok" without a code sends nothing.
  script.Tap(u"ok");
  script.Check(22, [&] { return messages.empty() && dynamic_cast<VerifyCodeView*>(script.top()); });
  script.Type(0, u"482913");
  script.Type(1, u"王五");
  script.Type(2, u"pass123");
  script.Tap(u"gender_change");
  script.Check(25, [&] { return layout::CutTexts(script.top()).empty(); });
  script.Save("verify-code");
  // The first answer refuses the code: its text shows and the page stays.
  script.Tap(u"ok");
  script.Check(23, [&] {
    return messages == std::vector<std::u16string>{u"验证码错误"} &&
           dynamic_cast<VerifyCodeView*>(script.top());
  });
  script.Tap(u"ok");
  script.WaitFor([&] { return script.top() == base; });
  script.Check(24, [&] { return messages.back() == u"注册成功"; });
  return script.Run();
}

class RegisterPageTest : public PageProcessTest {
 protected:
  void SetUp() override {
    PageProcessTest::SetUp();
    ServeGuestAccount();
    service_->SetReplies("register/verifycode.json", {Reply::Json(200, nlohmann::json::object())});
  }

  void RunOnBothScreens(const char* mode) {
    RunPageOnBothScreens("register_flow", {mode}, std::string("register_") + mode + "_");
  }

  nlohmann::json Body(const std::string& path, size_t index) {
    std::vector<fake_service::RecordedRequest> requests = service_->RequestsTo(path);
    return index < requests.size() ? nlohmann::json::parse(requests[index].body)
                                   : nlohmann::json();
  }
};

TEST_F(RegisterPageTest, TheCodeComesFromTheSmsAndActivatesTheAccount) {
  service_->SetReplies("register/create.json", {Reply::Json(200, nlohmann::json::object())});
  RunOnBothScreens("auto");
  ASSERT_EQ(2u, service_->RequestsTo("register/verifycode.json").size());
  EXPECT_EQ("13900000003", Body("register/verifycode.json", 0).value("mobile", ""));
  ASSERT_EQ(2u, service_->RequestsTo("register/create.json").size());
  nlohmann::json create = Body("register/create.json", 0);
  EXPECT_EQ("482913", create.value("verifycode", ""));
  EXPECT_EQ("王五", create.value("realname", ""));
  EXPECT_EQ(2, create.value("gender", 0));
}

TEST_F(RegisterPageTest, EachFormsButtonShowsAboveTheKeyboardAndOneTapActs) {
  service_->SetReplies("register/create.json", {Reply::Error("验证码错误")});
  RunOnBothScreens("keyboard");
  EXPECT_EQ(2u, service_->RequestsTo("register/verifycode.json").size());
  EXPECT_EQ(2u, service_->RequestsTo("register/create.json").size());
}

TEST_F(RegisterPageTest, WithoutTheSmsTheCodeIsLeftForLater) {
  RunOnBothScreens("no_sms");
  EXPECT_EQ(2u, service_->RequestsTo("register/verifycode.json").size());
  EXPECT_TRUE(service_->RequestsTo("register/create.json").empty());
}

TEST_F(RegisterPageTest, TheVerifyCodePageShowsARefusalAndActivatesOnTheNextTry) {
  for (const char* screen : {"240x320", "480x800"}) {
    SCOPED_TRACE(screen);
    service_->SetReplies("register/create.json",
                         {Reply::Error("验证码错误"), Reply::Json(200, nlohmann::json::object())});
    ASSERT_TRUE(ResetPageFolder());
    platform::ScopedTestFolder out;
    EXPECT_EQ(0, RunPage("register_flow", out.Native(), screen, {"later"}));
    Keep(out.Native(), "register_later_");
  }
  ASSERT_EQ(4u, service_->RequestsTo("register/create.json").size());
  nlohmann::json create = Body("register/create.json", 1);
  EXPECT_EQ("482913", create.value("verifycode", ""));
  EXPECT_EQ("13900000003", create.value("mobile", ""));
  EXPECT_EQ(2, create.value("gender", 0));
}

TEST_F(RegisterPageTest, StartingOverLeavesTheVerifyCodePageForTheRegistration) {
  RunOnBothScreens("recheck");
  EXPECT_TRUE(service_->RequestsTo("register/create.json").empty());
}

}  // namespace
}  // namespace shell
