// The settings page's contact synchronisation and feedback commands in a
// child process that shows the program's main window, against the fake
// service: the synchronisation runs behind its progress overlay and ends
// with its result, the refusals (logged out, a local synchronisation
// running) ask the service nothing, and feedback opens the assistant's
// portal.
#include "shell/setting_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "screens/contact/user_portal_view.h"
#include "layout/screen_test_util.h"
#include "shell/main_page_child.h"
#include "page_kit/message_box_answerer.h"
#include "views/controls/label.h"

namespace shell {
namespace {

std::string Png(const std::string& out, const std::string& name) {
  return out + "/" + name + "-" + std::to_string(platform::ScreenWidth()) + "x" +
         std::to_string(platform::ScreenHeight()) + ".png";
}

// The label under `view` that shows `text`, or null.
views::Label* FindLabel(views::View* view, const std::u16string& text) {
  if (auto* label = dynamic_cast<views::Label*>(view))
    if (label->GetText() == text) return label;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (views::Label* found = FindLabel(view->GetChildViewAt(i), text)) return found;
  return nullptr;
}

// argv: out, server URL, script: "sync", "busy", "logged_out" (each taps
// "sync") or "feedback". Facts: the boxes' texts and what is on top.
WUZO_CHILD_MAIN(settings_sync) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  const std::string script = argv[3];
  std::ofstream facts(out + "/facts.txt");
  shell_testing::MainPageChild child(argv[2]);
  page_kit_testing::MessageBoxAnswerer boxes;
  auto* page = new SettingView;
  child.Push(page);

  if (script == "feedback") {
    page->RunCommand(u"feedback");
    child.FinishAnimations();
    auto* portal = dynamic_cast<contact::UserPortalView*>(child.navigation()->GetTopView());
    if (!portal) {
      facts << "no portal\n";
      return 0;
    }
    facts << "portal " << portal->uid() << " chat "
          << WideToUTF8(portal->chat()->conversation_id())
          << (portal->chat()->IsVisible() ? " shown" : " hidden") << " title "
          << (FindLabel(portal, u"WUZO小秘") ? "WUZO小秘" : "missing") << "\n";
    if (!child.Save(out, "settings_feedback")) return 3;
    return 0;
  }

  if (script == "busy")
    LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, true);
  if (script == "logged_out") child.LogOutAfterHistoryFetch();
  boxes.Answer("ok", Png(out, "settings_" + script));
  page_kit_testing::Tap(page_kit_testing::FindButton(page, u"sync"));
  child.FinishAnimations();
  for (const std::u16string& text : boxes.texts()) facts << "box " << WideToUTF8(text) << "\n";
  facts << (child.navigation()->GetTopView() == page ? "page stays" : "page gone") << "\n";
  return 0;
}

class SettingSyncTest : public page_kit_testing::PageTest {
 protected:
  SettingSyncTest() : PageTest("settings_sync") {}

  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    AddContact(u"李", u"四", u"13912345678", 0);
    // A registered user: "sync" synchronises rather than offer the upgrade.
    Profile::GetInstance()->SetInt64(profile_key::WUZO_USER_STATUS, 3);
  }
};

TEST_F(SettingSyncTest, TheSynchronisationRunsBehindItsOverlayAndTellsItsResult) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    EXPECT_EQ((std::vector<std::string>{"box 同步成功", "page stays"}), Run("sync", c, out));
    page_kit_testing::ExpectScreens(out, {"settings_sync"}, c.screen);
  }
  // The local contact went up.
  EXPECT_FALSE(service_->RequestsTo("contact/create_batch.json").empty());
}

TEST_F(SettingSyncTest, RefusalsAndAFailedSynchronisation) {
  const struct {
    const char* script;
    std::vector<std::string> facts;
    size_t list_requests;
  } kCases[] = {
      {"busy", {"box 正在本地同步", "page stays"}, 0},
      {"fail", {"box 同步联系人出现错误", "page stays"}, 1},
      // Last: the logout is saved in the program folder. The main window
      // answers it with its login gate, which takes the pages away.
      {"logged_out", {"box 还未登录", "page gone"}, 0},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.script);
    if (std::string(test.script) == "fail")
      service_->SetReplies("contact.json", {fake_service::Reply::Json(500, {{"error", "busy"}})});
    const size_t before = service_->RequestsTo("contact.json").size();
    platform::ScopedTestFolder out;
    EXPECT_EQ(test.facts, Run(test.script, layout::kScreenCases[0], out));
    EXPECT_EQ(test.list_requests, service_->RequestsTo("contact.json").size() - before);
  }
}

TEST_F(SettingSyncTest, FeedbackOpensTheAssistantsPortal) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    EXPECT_EQ((std::vector<std::string>{"portal 353 chat 353 shown title WUZO小秘"}),
              Run("feedback", c, out));
    page_kit_testing::ExpectScreens(out, {"settings_feedback"}, c.screen);
  }
}

}  // namespace
}  // namespace shell
