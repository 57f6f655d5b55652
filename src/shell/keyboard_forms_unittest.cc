// Every field of every account form tapped with the pen, in a child process
// against the fake service, on the program's main window under its status
// bar where the program shows these pages: with the soft keyboard up the
// field shows between its form's top and the keyboard, with the form's
// button when both fit there; so it stays while the page changes its layout
// with the field focused (a prompt shown or hidden as text is typed, the
// page laid out again); once the keyboard leaves the form is back. Each
// screen saved at both sizes.
#include <gtest/gtest.h>

#include <memory>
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

using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;

using MainScriptChild = page_kit_testing::ScriptChildOf<shell_testing::MainPageChild>;

// A field of a page's form (its place among the page's text fields), the
// button the form acts with and the text typed into it while it has the
// focus; on a login form the red prompt shows before the field is tapped
// (its button tapped with the field empty, which takes the focus) and the
// typing hides it. The registration page's second step shows once the
// first one has asked for the code.
const struct FormField {
  const char* page;
  int step;
  int field;
  const char16_t* action;
  const char16_t* text;
  bool prompt;
} kFormFields[] = {
    {"login", 1, 0, u"login", u"13900000003", true},
    {"login", 1, 1, u"login", u"secret1", true},
    {"first_run_login", 1, 0, u"login", u"13900000003", true},
    {"first_run_login", 1, 1, u"login", u"secret1", true},
    {"register", 1, 0, u"register", u"13900000003", false},
    {"register", 2, 1, u"ok", u"李四", false},
    {"register", 2, 2, u"ok", u"newpass1", false},
    {"verify_code", 1, 0, u"ok", u"482913", false},
    {"verify_code", 1, 1, u"ok", u"李四", false},
    {"verify_code", 1, 2, u"ok", u"newpass1", false},
    {"register_mobile", 1, 0, u"ok", u"13900000002", false},
    {"profile", 1, 0, u"ok", u"李四", false},
    {"profile", 1, 1, u"ok", u"newpass1", false},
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

// Whether the login form's prompt shows; false on other pages.
bool PromptShows(views::View* page) {
  auto* form = dynamic_cast<LoginFormPage*>(page);
  return form && form->prompt_visible();
}

// argv: out, server URL, page. Checks the page's fields of kFormFields in
// their order, step by step: each tapped alone, failing with 10 + its row
// (20 + its row once the keyboard has left); then each tapped again and the
// page changed while it has the focus, failing with 50 + its row (60 + its
// row once the keyboard has left, 70 + its row after a change, 80 + its row
// when typing left a prompt).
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
  const auto top = [&] { return script.top(); };
  std::vector<size_t> rows;
  const auto check_step = [&] {
    for (size_t row : rows) {
      const FormField& form = kFormFields[row];
      script.CheckFieldOverKeyboard(top, form.field, form.action,
                                    page + "-" + std::to_string(form.field),
                                    10 + static_cast<int>(row));
    }
    for (size_t row : rows) {
      const FormField& form = kFormFields[row];
      const int code = 50 + static_cast<int>(row);
      if (form.prompt) {
        script.Tap(form.action);
        script.Check(code, [&] { return PromptShows(script.top()); });
      }
      std::vector<PageScript::Step> changes;
      auto typed = std::make_shared<bool>(false);
      changes.push_back([&script, form, code, typed] {
        if (!*typed) {
          // Looked at again once the loop has taken the keys.
          *typed = true;
          platform::InjectText(form.text);
          return false;
        }
        // Typing hid the prompt: the page has laid itself out again.
        return !PromptShows(script.top()) || script.Abort(code + 30);
      });
      // What a page does when a prompt, a step or its size changes.
      changes.push_back([&] {
        script.top()->Layout();
        return true;
      });
      script.CheckFieldOverKeyboard(top, form.field, form.action,
                                    page + "-" + std::to_string(form.field) + "-changed", code,
                                    changes);
    }
    rows.clear();
  };
  int step = 1;
  for (size_t row = 0; row < std::size(kFormFields); ++row) {
    const FormField& form = kFormFields[row];
    if (form.page != page) continue;
    if (form.step != step) {
      check_step();
      // The registration's second step: the code asked for and read.
      step = form.step;
      script.Add([&] {
        page_kit_testing::FindField(script.top(), 0)->SetText(std::u16string());
        return true;
      });
      script.Type(0, u"13900000003");
      script.Tap(u"register");
      script.WaitFor([&] { return static_cast<RegisterWuzoView*>(script.top())->in_step_two(); });
    }
    rows.push_back(row);
  }
  check_step();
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
