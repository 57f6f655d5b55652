// Every command of the settings page tapped once, on the program's main
// window in a child process against the fake service: the page's own
// buttons, and those its command handler knows without a button of the
// page's layout (added to the page's last group here, as a build's layout
// with them would carry them). Each tap is followed by what the command
// does: the page it opens, the setting it switches, the request it makes.
#include "shell/setting_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "client/login_service.h"
#include "client/profile.h"
#include "screens/contact/user_portal_view.h"
#include "layout/group_view.h"
#include "platform/kernel/program_folder.h"
#include "shell/about_view.h"
#include "shell/account_upgrade_views.h"
#include "shell/branding.h"
#include "shell/companion_service.h"
#include "shell/main_page_child.h"
#include "shell/main_view.h"
#include "shell/net_config_view.h"
#include "shell/net_flow_view.h"
#include "page_kit/page_test_util.h"
#include "shell/register_wuzo_view.h"
#include "shell/set_favorite_view.h"
#include "shell/update_view.h"
#include "views/controls/button/text_button.h"
#include "views/window/window.h"

namespace shell {
namespace {

using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;
using shell_testing::MainPageChild;

// The commands the handler knows that the page's layout has no button for.
const char16_t* const kUnlaidCommands[] = {
    u"activate",         u"fullscreen",          u"nonfullscreen",   u"fuzzysearch",
    u"nonfuzzysearch",   u"enable_service",      u"disable_service", u"sync_original_image",
    u"set_favoriteview", u"feedback",            u"net_select",      u"flow_statistics",
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class Page>
bool OnTop(PageScript* script) {
  return dynamic_cast<Page*>(script->top()) != nullptr;
}

// argv: out, server URL. The standard error goes to out/stderr.txt (the
// platform's own message box writes there). Exit codes: the script's.
WUZO_CHILD_MAIN(setting_commands) {
  if (argc != 3) return 2;
  const std::string out = argv[1];
  const std::string errors = out + "/stderr.txt";
  if (!std::freopen(errors.c_str(), "w", stderr)) return 3;
  alarm(120);
  MainPageChild child(argv[2]);
  Profile* profile = Profile::GetInstance();
  profile->InitThemeProvider();
  // The partner's build: its button shows.
  profile->SetString(profile_key::WUZO_ISSUER, u"dorvane");
  LoginService* service = LoginService::GetInstance();
  std::u16string error;
  if (!service->Login(UTF8ToWide(PageProcessTest::kMobile),
                      UTF8ToWide(PageProcessTest::kPassword), &error))
    return 4;
  PageScript script(&child, out);
  std::vector<std::u16string> messages;
  script.AnswerMessages(&messages);
  SettingView* page = nullptr;
  // Pushes a new settings page with the extra buttons in its last group.
  auto push_page = [&] {
    script.Add([&] {
      page = new SettingView;
      child.navigation()->PushView(page, false);
      views::View* update = page_kit_testing::FindButton(page, u"update");
      auto* group = update ? dynamic_cast<layout::GroupView*>(update->GetParent()) : nullptr;
      if (!group) return script.Abort(5);
      for (const char16_t* id : kUnlaidCommands) {
        auto* button = new views::TextButton(page, id);
        button->SetStringId(id);
        group->AddCell(button, views::ScaleForScreen(36));
      }
      group->GetParent()->Layout();
      page->Layout();
      return true;
    });
  };
  // Leaves the page a command opened, back to the settings page.
  auto back = [&] {
    script.Add([&] {
      if (script.top() != page) child.navigation()->PopView(script.top(), false, true);
      return true;
    });
    script.WaitFor([&] { return script.top() == page; });
  };
  auto window = [&] { return page->GetWindow(); };
  const std::string browser_requests = platform::ProgramFolder() + "/device/browser/requests";

  const struct {
    const char16_t* id;
    std::function<bool()> done;
    bool opens_page;
  } kCommands[] = {
      // A guest: the account's line and the synchronisation both offer the
      // upgrade, which marks the service busy with it.
      {u"mynamecard",
       [&] {
         return OnTop<RegisterMobileView>(&script) &&
                (service->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST);
       },
       true},
      {u"sync",
       [&] {
         return OnTop<RegisterMobileView>(&script) &&
                (service->GetStateFlags() & LoginService::BUSY_ACCOUNT_REQUEST);
       },
       true},
      {u"sound", [&] { return profile->GetSoundClose() == 1; }, false},
      {u"shock", [&] { return profile->GetShockClose() == 1; }, false},
      {u"update", [&] { return OnTop<UpdateView>(&script); }, true},
      {u"about", [&] { return OnTop<AboutView>(&script); }, true},
      {u"dorvane",
       [&] {
         return ReadFile(browser_requests) == std::string(shell_config::kPartnerPageUrl) + "\n";
       },
       false},
      {u"activate", [&] { return OnTop<VerifyCodeView>(&script); }, true},
      // Out of full screen and back: the page's window stays on the whole
      // screen for the taps that follow.
      {u"nonfullscreen", [&] { return !window()->IsFullscreen() && !Profile::IsFullScreen(); },
       false},
      {u"fullscreen", [&] { return window()->IsFullscreen() && Profile::IsFullScreen(); }, false},
      {u"fuzzysearch", [&] { return Profile::IsFuzzySearch(); }, false},
      {u"nonfuzzysearch", [&] { return !Profile::IsFuzzySearch(); }, false},
      {u"enable_service", [&] { return ReadCompanionServiceSwitch() == 1; }, false},
      {u"disable_service", [&] { return ReadCompanionServiceSwitch() == 0; }, false},
      // The full-size avatars' run ends with the platform's own box.
      {u"sync_original_image",
       [&] {
         std::fflush(stderr);
         return ReadFile(errors).find(": 下载完成\n") != std::string::npos;
       },
       false},
      {u"set_favoriteview", [&] { return OnTop<SetFavoriteView>(&script); }, true},
      {u"feedback", [&] { return OnTop<contact::UserPortalView>(&script); }, true},
      {u"net_select", [&] { return OnTop<NetConfigView>(&script); }, true},
      {u"flow_statistics", [&] { return OnTop<NetFlowView>(&script); }, true},
  };

  push_page();
  int code = 10;
  for (const auto& command : kCommands) {
    script.Tap(command.id);
    script.Check(code++, command.done);
    if (command.opens_page) {
      back();
      script.Add([&] {
        service->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, false);
        return true;
      });
    }
  }
  // "cancel" leaves the page; "logout" logs out and leaves it; "quit"
  // closes the main window, which ends the program's last stage.
  script.Tap(u"cancel");
  script.Check(40, [&] { return OnTop<MainView>(&script); });
  push_page();
  script.Tap(u"logout");
  script.Check(41, [&] {
    return service->login_state() == LoginService::LOGOUT && !OnTop<SettingView>(&script);
  });
  push_page();
  HWND main_window = nullptr;
  script.Add([&] {
    main_window = window()->GetNativeWindow();
    return true;
  });
  script.Tap(u"quit");
  const int result = script.Run();
  if (result) return result;
  if (!messages.empty()) return 42;
  // The window's close quit the loop the script ran in; the window is gone
  // with its pages, so nothing of them is left to tear down.
  platform::RunUntilIdle();
  std::fflush(stderr);
  _exit(IsWindow(main_window) ? 43 : 0);
}

class SettingCommandsTest : public PageProcessTest {
 protected:
  void SetUp() override {
    PageProcessTest::SetUp();
    if (HasFatalFailure()) return;
    // The account logs in as a guest (status 0): its line offers the
    // upgrade, and the main page's gate opens no profile page.
    service_->SetReplies("user/login.json",
                         {fake_service::Reply::Json(200, {{"uid", kUid},
                                                          {"name", "张三"},
                                                          {"oauth_token", "owner-token"},
                                                          {"oauth_token_secret", "owner-secret"},
                                                          {"qname", "q42"},
                                                          {"status", 0}})});
  }
};

TEST_F(SettingCommandsTest, EveryCommandDoesItsWorkWhenTapped) {
  platform::ScopedTestFolder out;
  const int code = RunPage("setting_commands", out.Native(), "240x320", {},
                           {{"WUZO_BROWSER", ""}});
  EXPECT_EQ(0, code) << ReadFile(out.Native("stderr.txt"));
}

}  // namespace
}  // namespace shell
