// Every field of every account form tapped with the pen, in a child process
// against the fake service, on the program's main window under its status
// bar where the program shows these pages: with the soft keyboard up the
// field shows between its form's top and the keyboard, with the form's
// button when both fit there; once the keyboard leaves the form is back.
// Each screen saved at both sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/login_service.h"
#include "fake_service/reply.h"
#include "page_kit/page_test_util.h"
#include "shell/account_upgrade_views.h"
#include "shell/login_view.h"
#include "shell/main_page_child.h"
#include "shell/register_wuzo_view.h"
#include "shell/verify_code_sms_test_util.h"

namespace shell {
namespace {

using shell_testing::PageProcessTest;
using shell_testing::PageScript;

using MainScriptChild = shell_testing::ScriptChildOf<shell_testing::MainPageChild>;

// A field of a page's form (its place among the page's text fields) and the
// button the form acts with; the registration page's second step shows
// once the first one has asked for the code.
const struct FormField {
  const char* page;
  int step;
  int field;
  const char16_t* action;
} kFormFields[] = {
    {"login", 1, 0, u"login"},
    {"login", 1, 1, u"login"},
    {"first_run_login", 1, 0, u"login"},
    {"first_run_login", 1, 1, u"login"},
    {"register", 1, 0, u"register"},
    {"register", 2, 1, u"ok"},
    {"register", 2, 2, u"ok"},
    {"verify_code", 1, 0, u"ok"},
    {"verify_code", 1, 1, u"ok"},
    {"verify_code", 1, 2, u"ok"},
    {"register_mobile", 1, 0, u"ok"},
    {"profile", 1, 0, u"ok"},
    {"profile", 1, 1, u"ok"},
};

// Opens `page` on the main window's page stack, as its opener does.
views::View* OpenPage(const std::string& page) {
  if (page == "login") return new LoginView;
  if (page == "first_run_login") return new FirstRunLoginView;
  if (page == "register") return new RegisterWuzoView;
  if (page == "verify_code") return new VerifyCodeView;
  if (page == "register_mobile") return new RegisterMobileView;
  if (page == "profile") return new CompleteProfileView;
  return nullptr;
}

// argv: out, server URL, page. Checks the page's fields of kFormFields in
// their order, each failing with 10 + its row (20 + its row once the
// keyboard has left).
WUZO_CHILD_MAIN(keyboard_forms) {
  if (argc < 4) return 2;
  const std::string page = argv[3];
  MainScriptChild child(argv[2]);
  std::u16string error;
  if (!LoginService::GetInstance()->CreateGuestAccount(&error)) return 3;
  if (!shell_testing::DeliverCode(u"【wuzo】您的注册验证码是 482913，请勿告诉他人")) return 4;
  PageScript script(&child, argv[1]);
  std::vector<std::u16string> messages;
  script.AnswerMessages(&messages);
  script.Add([&] {
    views::View* view = OpenPage(page);
    if (!view) return script.Abort(5);
    child.navigation()->PushView(view, false);
    return true;
  });
  // The login page shows its form after a tap on its choice panel.
  if (page == "login") script.Tap(u"show_login");
  int step = 1;
  for (size_t row = 0; row < std::size(kFormFields); ++row) {
    const FormField& form = kFormFields[row];
    if (form.page != page) continue;
    if (form.step != step) {
      // The registration's second step: the code asked for and read.
      step = form.step;
      script.Type(0, u"13900000003");
      script.Tap(u"register");
      script.WaitFor([&] { return static_cast<RegisterWuzoView*>(script.top())->in_step_two(); });
    }
    script.CheckFieldOverKeyboard([&] { return script.top(); }, form.field, form.action,
                                  page + "-" + std::to_string(form.field),
                                  10 + static_cast<int>(row));
  }
  script.Check(6, [&] { return messages.empty(); });
  return script.Run();
}

class KeyboardFormsTest : public PageProcessTest {
 protected:
  void SetUp() override {
    PageProcessTest::SetUp();
    if (HasFatalFailure()) return;
    ServeGuestAccount();
    service_->SetReplies("register/verifycode.json",
                         {fake_service::Reply::Json(200, nlohmann::json::object())});
  }
};

TEST_F(KeyboardFormsTest, EveryFieldShowsAboveTheKeyboardUnderTheStatusBar) {
  std::vector<std::string> pages;
  for (const FormField& form : kFormFields)
    if (pages.empty() || pages.back() != form.page) pages.push_back(form.page);
  for (const std::string& page : pages) {
    for (const char* screen : {"240x320", "480x800"}) {
      SCOPED_TRACE(page + " at " + screen);
      ASSERT_TRUE(ResetPageFolder());
      platform::ScopedTestFolder out;
      EXPECT_EQ(0, RunPage("keyboard_forms", out.Native(), screen, {page}));
      Keep(out.Native(), "keyboard_forms_");
    }
  }
}

}  // namespace
}  // namespace shell
