// The small settings pages driven with the pen in a child process: the
// network choice, the traffic counters fed by real requests, the about page
// with its browser request, and the start-page choice; each screen saved at
// both sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "client/profile.h"
#include "client/traffic_statistics.h"
#include "http/async_http.h"
#include "layout/selectable_list_view.h"
#include "layout/test_views.h"
#include "platform/kernel/program_folder.h"
#include "platform/phone/conn_mgr.h"
#include "shell/about_view.h"
#include "shell/branding.h"
#include "base/utf_string_conversions.h"
#include "shell/main_page_child.h"
#include "shell/net_config_view.h"
#include "shell/net_flow_view.h"
#include "shell/program_version_test_util.h"
#include "page_kit/page_test_util.h"
#include "shell/set_favorite_view.h"

namespace shell {
namespace {

using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;
using page_kit_testing::ScriptChild;

// Two distinct destination ids; after saving, the stored network choice is compared with kMobile.
const GUID kOffice = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kMobile = {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};

// The stand-in's connection, with two destination networks.
class TwoNetworks : public platform::StandInConnectionBackend {
 public:
  // Only indices 0 and 1 answer S_OK, so the page sees two destinations: the office network at 0
  // and the mobile one at 1.
  HRESULT Destination(int index, CONNMGR_DESTINATION_INFO* info) override {
    if (index > 1) return E_FAIL;
    *info = {};
    info->guid = index == 0 ? kOffice : kMobile;
    const std::u16string name = index == 0 ? u"单位网络" : u"中国移动 CMNET";
    name.copy(info->szDescription, name.size());
    return S_OK;
  }
};

// Compares every byte of the two GUIDs.
bool SameGuid(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// Taps row `index` of `list`.
void TapRow(layout::SelectableListView* list, int index) {
  // Aims at the middle of the row in the list's own coordinates: with 30-pixel rows, row 2 is hit
  // at y = 75, halfway between 60 and 90.
  gfx::Point point(list->width() / 2, list->row_height() * index + list->row_height() / 2);
  views::View::ConvertPointToScreen(list, &point);
  // A pen down followed by a pen up at the same screen point makes one tap.
  platform::InjectPen(platform::PenAction::kDown, POINT{point.x(), point.y()});
  platform::InjectPen(platform::PenAction::kUp, POINT{point.x(), point.y()});
}

// Pushes a new page made by `make` as the first step.
template <class Page>
void PushPage(PageScript* script, page_kit_testing::PageChild* child, Page** page) {
  // The page is made when the step runs, not when it is added, so the lambda writes through the
  // pointer and later steps that read the caller's variable see the new page.
  script->Add([child, page] {
    *page = new Page;
    child->navigation()->PushView(*page, false);
    return true;
  });
}

int NetworkPage(ScriptChild* child, PageScript* script) {
  // Static, so the backend handed over stays valid after this function returns.
  static TwoNetworks networks;
  platform::SetConnectionManagerBackend(&networks);
  // The steps capture `page` by reference, so the script has to run before this function returns,
  // as it does at the end.
  NetConfigView* page = nullptr;
  PushPage(script, child, &page);
  // Three rows: the automatic choice first, then the two destinations in backend order.
  script->Check(10, [&] {
    const auto& items = page->net_list()->items();
    return items.size() == 3 && items[0].text == u"自动选择" && items[0].selected &&
           items[2].text == u"中国移动 CMNET" && page->net_list()->GetSelectedIndex() == 0;
  });
  script->Add([&] {
    TapRow(page->net_list(), 2);
    return true;
  });
  script->Check(11, [&] { return page->net_list()->GetSelectedIndex() == 2; });
  script->Save("network");
  // With row 2 chosen, saving stores the mobile network's id and leaves the page.
  script->Tap(u"save");
  script->Check(12, [&] {
    return script->top() != page && SameGuid(kMobile, Profile::GetInstance()->GetCurrentNetGuid());
  });
  // The stored choice shows as chosen; going back to automatic stores zeros.
  PushPage(script, child, &page);
  // A fresh page shows the stored mobile choice at row 2.
  script->Check(13, [&] { return page->net_list()->GetSelectedIndex() == 2; });
  script->Add([&] {
    TapRow(page->net_list(), 0);
    return true;
  });
  script->Tap(u"save");
  // The automatic choice is written as a value, so the key is present even though the guid reads
  // as automatic.
  script->Check(14, [&] {
    return Profile::IsAutomaticNetwork(Profile::GetInstance()->GetCurrentNetGuid()) &&
           !Profile::GetInstance()->GetString(profile_key::CURRENT_NET_GUID).empty();
  });
  return script->Run();
}

int TrafficPage(ScriptChild* child, PageScript* script, const std::string& server_url) {
  // What the program installs at start: the counters hear every transfer.
  AsyncHttp::SetTrafficCounter([](int64_t sent, int64_t received) {
    TrafficStatistics().Add(sent, received);
  });
  const std::string body(500, 'x');
  // Two posts of a 500-byte body give at least 1000 bytes sent; a failed post ends the child with
  // 3, and too few bytes sent or none received ends it with 4.
  for (int i = 0; i < 2; ++i) {
    AsyncHttp http(UTF8ToWide(server_url + "upgrade.json"), nullptr);
    std::string response;
    int status = 0;
    if (!http.Post(body.data(), body.size(), &response, &status)) return 3;
  }
  double sent = 0, received = 0;
  TrafficStatistics().GetTotal(&sent, &received);
  if (sent < 1000 || received <= 0) return 4;
  NetFlowView* page = nullptr;
  PushPage(script, child, &page);
  // The totals are captured by value, as they were read before the page opened.
  script->Check(20, [&, sent, received] {
    auto number = [](double value) {
      // The page shows whole numbers: a total of 1234.0 reads "1234", and any fraction is cut off.
      const std::string text = std::to_string(static_cast<long long>(value));
      return std::u16string(text.begin(), text.end());
    };
    return page->line(0) == u"上传流量:" + number(sent) &&
           page->line(1) == u"下载流量:" + number(received) &&
           page->line(2) == page->line(0) && page->line(3) == page->line(1);
  });
  script->Save("traffic");
  // Delete zeroes all four page lines.
  script->Tap(u"delete");
  script->Check(21, [&] {
    return page->line(0) == u"上传流量:0" && page->line(1) == u"下载流量:0" &&
           page->line(2) == u"上传流量:0" && page->line(3) == u"下载流量:0";
  });
  script->Save("traffic-reset");
  script->Tap(u"cancel");
  script->Check(22, [&] { return script->top() != page; });
  return script->Run();
}

int AboutPage(page_kit_testing::PageChild* child, PageScript* script) {
  // The version is the program file's, not the layout's "1.0.1".
  if (!shell_testing::GiveProgramVersions(u"2.5.0", u"2.50")) return 29;
  AboutView* page = nullptr;
  PushPage(script, child, &page);
  script->Check(30, [&] { return page->version_text() == u"2.5.0"; });
  // The logo and the back button show whole.
  script->Check(32, [&] { return layout::ClippedIconButtons(page).empty(); });
  script->Save("about");
  // The last line, the rights notice, shows whole once scrolled to.
  const auto last_line = [&] {
    std::vector<views::Label*> labels;
    std::function<void(views::View*)> walk = [&](views::View* v) {
      if (auto* label = dynamic_cast<views::Label*>(v)) labels.push_back(label);
      for (int i = 0; i < v->GetChildViewCount(); ++i) walk(v->GetChildViewAt(i));
    };
    walk(page);
    return labels.back();
  };
  // Scrolls the label into view before the check below measures it.
  script->Add([&] {
    page_kit_testing::BringIntoView(last_line());
    return true;
  });
  script->Check(33, [&] {
    views::Label* line = last_line();
    const gfx::Rect shown = PageScript::ScreenRect(page);
    const gfx::Rect rect = PageScript::ScreenRect(line);
    // The label must carry the rights notice and lie wholly inside the page's screen rectangle and
    // above the screen's bottom edge.
    return line->GetText() == UTF8ToWide(shell_config::kRightsNotice) &&
           rect.y() >= shown.y() && rect.bottom() <= shown.bottom() &&
           rect.bottom() <= platform::ScreenHeight();
  });
  script->Save("about-scrolled");
  // The homepage tap makes the browser request that the test reads back from the device folder.
  script->Tap(u"homepage");
  script->Tap(u"back");
  script->Check(31, [&] { return script->top() != page; });
  return script->Run();
}

int FavoritePage(ScriptChild* child, PageScript* script) {
  // Stores the contact page first, so the view opens with that choice and the message tap is a
  // real change.
  Profile::GetInstance()->SetFavoriteViewId(SetFavoriteView::kContactPage);
  SetFavoriteView* page = nullptr;
  script->Add([&] {
    // The view is handed the stored id, which the first check reads back as its choice.
    page = new SetFavoriteView(Profile::GetInstance()->GetFavoriteViewId(), nullptr);
    child->navigation()->PushView(page, false);
    return true;
  });
  script->Check(40, [&] { return page->choice() == SetFavoriteView::kContactPage; });
  script->Save("favorite-contact");
  script->Tap(u"message");
  script->Check(41, [&] { return page->choice() == SetFavoriteView::kMessagePage; });
  script->Save("favorite-message");
  script->Tap(u"save");
  script->Check(42, [&] {
    return script->top() != page &&
           Profile::GetInstance()->GetFavoriteViewId() == SetFavoriteView::kMessagePage;
  });
  return script->Run();
}

// A script's child whose pages show on the program's main window.
using MainScriptChild = page_kit_testing::ScriptChildOf<shell_testing::MainPageChild>;

// argv: out, server URL, page ("network", "traffic", "about", "favorite").
WUZO_CHILD_MAIN(settings_page) {
  if (argc < 4) return 2;
  const std::string page = argv[3];
  // Only the about page runs on the main window's child; the other pages use a plain script child.
  if (page == "about") {
    // On the main window, under its status bar, as the settings page opens it.
    MainScriptChild child(argv[2]);
    PageScript script(&child, argv[1]);
    return AboutPage(&child, &script);
  }
  ScriptChild child(argv[2]);
  PageScript script(&child, argv[1]);
  if (page == "network") return NetworkPage(&child, &script);
  // The server URL is also the base for the traffic page's requests.
  if (page == "traffic") return TrafficPage(&child, &script, argv[2]);
  if (page == "favorite") return FavoritePage(&child, &script);
  // An unknown page name ends with 2, the same code as too few arguments.
  return 2;
}

class SettingsPagesTest : public PageProcessTest {
 protected:
  void RunOnBothScreens(const char* page,
                        std::vector<std::pair<std::string, std::string>> env = {}) {
    // Saved screens are prefixed with the page name and an underscore, e.g. "traffic_".
    RunPageOnBothScreens("settings_page", {page}, std::string(page) + "_", env);
  }
  std::string BrowserRequests() {
    // Reads the whole request file; an absent file reads as empty.
    std::ifstream in(Folder() + "/device/browser/requests");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(SettingsPagesTest, TheNetworkChoiceIsStoredAndShownAgain) {
  RunOnBothScreens("network");
}

TEST_F(SettingsPagesTest, TheTrafficPageShowsWhatRequestsMovedAndResetsIt) {
  RunOnBothScreens("traffic");
  // Two posts per run at two screen sizes make four requests to upgrade.json.
  EXPECT_EQ(4u, service_->RequestsTo("upgrade.json").size());
}

TEST_F(SettingsPagesTest, TheLogoOpensTheHomepageInTheBrowser) {
  // Without a browser program the request is written down.
  RunOnBothScreens("about", {{"WUZO_BROWSER", ""}});
  EXPECT_EQ(std::string(shell_config::kHomepageUrl) + "\n", BrowserRequests());
  // A browser that cannot start only logs; the page goes on.
  RunOnBothScreens("about", {{"WUZO_BROWSER", Folder() + "/no-such-browser"}});
  // A browser that cannot start leaves the request file empty.
  EXPECT_EQ("", BrowserRequests());
}

TEST_F(SettingsPagesTest, TheStartPageChoiceIsSaved) {
  RunOnBothScreens("favorite");
}

}  // namespace
}  // namespace shell
