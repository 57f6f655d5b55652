// The login page and the country picker driven with the pen and the keys in
// a child process against the fake service: logging in (well, with a wrong
// password, without a network), trying as a guest, and picking a country,
// each screen saved at both sizes.
#include "shell/login_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"

#include "client/login_service.h"
#include "client/profile.h"
#include "fake_service/reply.h"
#include "layout/modal_view.h"
#include "platform/shell/sip.h"
#include "shell/countries_view.h"
#include "page_kit/page_test_util.h"

namespace shell {
namespace {

using fake_service::Reply;
using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;
using page_kit_testing::ScriptChild;

// Runs the login page modally from a window message, as the main page's
// login gate does, and keeps its result.
struct ModalLogin {
  explicit ModalLogin(ScriptChild* child) : child(child) {}
  // Adds to `script` the steps that start the page and wait until it is on
  // top.
  void Show(PageScript* script) {
    script->Add([this] {
      runner.Post([this] {
        auto page = std::make_unique<LoginView>();
        view = page.get();
        result = layout::RunViewModal(child->navigation(), page.get());
        view = nullptr;
        finished = true;
      });
      return true;
    });
    script->WaitFor([this, script] { return view && script->top() == view; });
  }
  ScriptChild* child;
  layout::WindowMessageRunner runner;
  LoginView* view = nullptr;
  int result = -2;
  bool finished = false;
};

// argv: out, server URL, mode. "good": the form's prompts, then a login.
// "wrong": a wrong password. "guest": a guest account.
WUZO_CHILD_MAIN(login_page) {
  if (argc < 4) return 2;
  const std::string mode = argv[3];
  ScriptChild child(argv[2]);
  ModalLogin login(&child);
  PageScript script(&child, argv[1]);
  login.Show(&script);
  script.Check(4, [&] { return login.view->country_text() == u"中国(+86)"; });
  if (mode == "guestfail") {
    // A failed guest request leaves the choice as it was, with no message.
    script.Tap(u"experience");
    script.Check(8, [&] { return !login.finished && script.top() == login.view; });
    script.Save("login-choice");
    script.Add([&] {
      base::MessageLoop::current()->Quit();
      return true;
    });
    script.WaitFor([&] { return login.finished; });
    return script.Run();
  }
  if (mode == "guest") {
    script.Tap(u"experience");
    script.WaitFor([&] { return login.finished; });
    script.Check(6, [&] { return login.result == LoginView::kGuestAccount; });
    script.Check(7, [] {
      return LoginService::GetInstance()->login_state() == LoginService::LOGIN_ONLINE;
    });
    return script.Run();
  }
  script.Tap(u"show_login");
  if (mode == "keyboard") {
    // With the keyboard up for either field, the field and the login
    // button show between the top bar and the keyboard; once it leaves,
    // the form is back where it was.
    script.CheckFormAboveKeyboard([&] { return login.view; }, "login-keyboard", 20);
    // One tap on the button acts while the keyboard is up.
    script.TapActionOverKeyboard(0, u"13800000001", u"login", "login-keyboard-tap", 40,
                                 [&] { return login.view; });
    script.Check(41, [&] {
      return login.view->prompt_visible() && login.view->prompt_text() == u"您还没有输入密码";
    });
    script.Add([&] {
      base::MessageLoop::current()->Quit();
      return true;
    });
    script.WaitFor([&] { return login.finished; });
    return script.Run();
  }
  script.Tap(u"login");
  script.Check(10, [&] {
    return login.view->prompt_visible() && login.view->prompt_text() == u"您还没有输入手机号";
  });
  script.Save("login-no-number");
  script.Type(0, u"13800000001");
  script.Check(11, [&] { return !login.view->prompt_visible(); });
  script.Tap(u"login");
  script.Check(12, [&] { return login.view->prompt_text() == u"您还没有输入密码"; });
  script.Type(1, mode == "wrong" ? u"wrong99" : u"secret1");
  script.Tap(u"login");
  if (mode == "good") {
    script.WaitFor([&] { return login.finished; });
    script.Check(14, [&] { return login.result == LoginView::kLoggedIn; });
    script.Check(15, [] {
      return LoginService::GetInstance()->login_state() == LoginService::LOGIN_ONLINE &&
             LoginService::GetInstance()->user_id() == PageProcessTest::kUid;
    });
    return script.Run();
  }
  // "wrong" and "nonet": the page stays with the reason under the fields.
  const std::u16string reason = mode == "wrong" ? u"用户名或密码错误" : u"请检查网络";
  script.Check(16, [&] {
    return !login.finished && login.view->prompt_visible() && login.view->prompt_text() == reason;
  });
  script.Save("login-" + mode);
  // "back" clears what was typed.
  script.Tap(u"back");
  script.Tap(u"show_login");
  script.Check(17, [&] {
    return page_kit_testing::FindField(login.view, 0)->text().empty() &&
           page_kit_testing::FindField(login.view, 1)->text().empty() &&
           !login.view->prompt_visible();
  });
  script.Add([&] {
    base::MessageLoop::current()->Quit();
    return true;
  });
  script.WaitFor([&] { return login.finished; });
  return script.Run();
}

class LoginPageTest : public PageProcessTest {};

TEST_F(LoginPageTest, ALoginWithTheRightPasswordEndsThePageWithZero) {
  ASSERT_NO_FATAL_FAILURE(RunPageOnBothScreens("login_page", {"good"}, "login_good_"));
  std::vector<fake_service::RecordedRequest> logins = service_->RequestsTo("user/login.json");
  ASSERT_EQ(2u, logins.size());
  EXPECT_NE(std::string::npos, logins[0].body.find("\"zone_code\":\"86\""));
  EXPECT_EQ(2u, service_->RequestsTo("user/show.json").size());
}

TEST_F(LoginPageTest, AFailedLoginShowsItsReasonAndTheFormStays) {
  struct Case {
    const char* mode;
    bool service_down;
  } cases[] = {{"wrong", false}, {"nonet", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    if (c.service_down) service_->Stop();
    for (const char* screen : {"240x320", "480x800"}) {
      SCOPED_TRACE(screen);
      platform::ScopedTestFolder out;
      EXPECT_EQ(0, RunPage("login_page", out.Native(), screen, {c.mode}));
      Keep(out.Native(), std::string("login_") + c.mode + "_");
    }
  }
  EXPECT_EQ(2u, service_->RequestsTo("user/login.json").size());
  EXPECT_TRUE(service_->RequestsTo("user/show.json").empty());
}

TEST_F(LoginPageTest, TheLoginButtonShowsAboveTheKeyboard) {
  RunPageOnBothScreens("login_page", {"keyboard"}, "login_keyboard_");
}

TEST_F(LoginPageTest, TryingAsAGuestEndsThePageWithThreeOnceTheServiceAnswers) {
  nlohmann::json guest = {{"uid", 77},           {"name", ""},
                          {"oauth_token", "g-token"}, {"oauth_token_secret", "g-secret"},
                          {"qname", "q77"}};
  fake_service::Account account;
  account.uid = 77;
  account.token = "g-token";
  account.token_secret = "g-secret";
  account.mobile = "guest-77";
  service_->AddAccount(account);
  for (const char* screen : {"240x320", "480x800"}) {
    SCOPED_TRACE(screen);
    service_->SetReplies("register/exp.json", {Reply::Json(500, {{"error", "busy"}}),
                                               Reply::Json(200, guest)});
    for (const char* mode : {"guestfail", "guest"}) {
      ASSERT_TRUE(ResetPageFolder());
      platform::ScopedTestFolder out;
      EXPECT_EQ(0, RunPage("login_page", out.Native(), screen, {mode})) << mode;
      Keep(out.Native(), std::string("login_") + mode + "_");
    }
  }
  EXPECT_EQ(4u, service_->RequestsTo("register/exp.json").size());
}


// The English names of the table, in order, as the picker must keep them.
const char kEnglishNames[] =
    "Angola;Afghanistan;Albania;Algeria;Andorra;Anguilla;Antigua and Barbuda;Argentina;"
    "Armenia;Ascension;Australia;Austria;Azerbaijan;Bahamas;Bahrain;Bangladesh;Barbados;"
    "Belarus;Belgium;Belize;Benin;Bermuda Is.;Bolivia;Botswana;Brazil;Brunei;Bulgaria;"
    "Burkina-faso;Burma;Burundi;Cameroon;Canada;Cayman Is.;Central African Republic;Chad;"
    "Chile;China;Colombia;Congo;Cook Is.;Costa Rica;Cuba;Cyprus;Czech Republic;Denmark;"
    "Djibouti;Dominica Rep.;Ecuador;Egypt;EI Salvador;Estonia;Ethiopia;Fiji;Finland;France;"
    "French Guiana;Gabon;Gambia;Georgia;Germany;Ghana;Gibraltar;Greece;Grenada;Guam;"
    "Guatemala;Guinea;Guyana;Haiti;Honduras;Hongkong;Hungary;Iceland;India;Indonesia;Iran;"
    "Iraq;Ireland;Israel;Italy;Ivory Coast;Jamaica;Japan;Jordan;Kampuchea (Cambodia );"
    "Kazakstan;Kenya;Korea;Kuwait;Kyrgyzstan;Laos;Latvia;Lebanon;Lesotho;Liberia;Libya;"
    "Liechtenstein;Lithuania;Luxembourg;Macao;Madagascar;Malawi;Malaysia;Maldives;Mali;Malta;"
    "Mariana Is;Martinique;Mauritius;Mexico;Moldova, Republic of;Monaco;Mongolia;"
    "Montserrat Is;Morocco;Mozambique;Namibia;Nauru;Nepal;Netheriands Antilles;Netherlands;"
    "New Zealand;Nicaragua;Niger;Nigeria;North Korea;Norway;Oman;Pakistan;Panama;"
    "Papua New Cuinea;Paraguay;Peru;Philippines;Poland;French Polynesia;Portugal;Puerto Rico;"
    "Qatar;Reunion;Romania;Russia;Saint Lueia;Saint Vincent;Samoa Eastern;Samoa Western;"
    "San Marino;Sao Tome and Principe;Saudi Arabia;Senegal;Seychelles;Sierra Leone;Singapore;"
    "Slovakia;Slovenia;Solomon Is;Somali;South Africa;Spain;Sri Lanka;St.Lucia;St.Vincent;"
    "Sudan;Suriname;Swaziland;Sweden;Switzerland;Syria;Taiwan;Tajikstan;Tanzania;Thailand;"
    "Togo;Tonga;Trinidad and Tobago;Tunisia;Turkey;Turkmenistan;Uganda;Ukraine;"
    "United Arab Emirates;United Kiongdom;United States of America;Uruguay;Uzbekistan;"
    "Venezuela;Vietnam;Yemen;Yugoslavia;Zimbabwe;Zaire;Zambia;";

std::vector<std::u16string> EnglishNames() {
  std::vector<std::u16string> names;
  std::string all = kEnglishNames;
  size_t start = 0;
  for (size_t end; (end = all.find(';', start)) != std::string::npos; start = end + 1)
    names.push_back(UTF8ToWide(all.substr(start, end - start)));
  return names;
}

// The table's telling rows and what filters keep; the exit code names the
// failed check.
int CheckCountryTable(CountriesView* picker) {
  const std::vector<CountriesView::Country>& all = picker->countries();
  std::vector<std::u16string> english;
  for (const auto& country : all) english.push_back(country.english);
  if (english != EnglishNames()) return 20;
  struct Row {
    int index;
    const char16_t* name;
    const char16_t* code;
  } rows[] = {{0, u"安哥拉", u"244"},    {36, u"中国", u"86"},   {70, u"香港", u"852"},
              {109, u"墨西哥", u"52"},   {168, u"台湾省", u"886"}, {182, u"美国", u"1"},
              {191, u"赞比亚", u"260"},  {9, u"阿森松", u"247"},  {32, u"开曼群岛", u"1345"}};
  for (const Row& row : rows) {
    if (all[row.index].name != row.name || all[row.index].code != row.code) return 21;
  }
  if (picker->filtered().size() != 192) return 22;
  struct Filter {
    const char16_t* text;
    std::vector<std::u16string> names;  // empty: every row whose code holds the text
    bool exact;  // only these rows; otherwise at least these
  } filters[] = {
      {u"86", {}, true},
      {u"riben", {u"日本"}, false},
      {u"zhongguo", {u"中国"}, false},
      {u"Japan", {u"日本"}, true},
      {u"united states", {u"美国"}, true},
  };
  for (const Filter& filter : filters) {
    picker->Filter(filter.text, true);
    std::vector<std::u16string> names;
    for (const auto& country : picker->filtered()) names.push_back(country.name);
    std::vector<std::u16string> expected = filter.names;
    if (expected.empty()) {
      for (const auto& country : all)
        if (country.code.find(filter.text) != std::u16string::npos) expected.push_back(country.name);
      if (expected.size() < 3 || expected[0] != u"中国") return 23;
    }
    if (filter.exact && names != expected) return 24;
    for (const std::u16string& name : expected)
      if (std::find(names.begin(), names.end(), name) == names.end()) return 24;
  }
  picker->Filter(u"", true);
  if (picker->filtered().size() != 192 || picker->filtered()[0].name != u"安哥拉") return 25;
  return 0;
}

// argv: out, server URL. Picks a country on the login form by typing its
// pinyin in the picker and tapping its row.
WUZO_CHILD_MAIN(country_picker) {
  if (argc < 3) return 2;
  ScriptChild child(argv[2]);
  ModalLogin login(&child);
  PageScript script(&child, argv[1]);
  login.Show(&script);
  script.Tap(u"show_login");
  script.Tap(u"country");
  CountriesView* picker = nullptr;
  script.WaitFor([&] { return (picker = dynamic_cast<CountriesView*>(script.top())); });
  script.Save("countries-all");
  script.Add([&] {
    int table = CheckCountryTable(picker);
    return table == 0 || script.Abort(table);
  });
  script.Type(0, u"riben");
  script.WaitFor([&] { return picker->filtered().size() == 1; });
  script.Save("countries-riben");
  script.Add([&] {
    views::View* row = page_kit_testing::FindView<CountryItemView>(picker);
    if (!row) return script.Abort(6);
    page_kit_testing::TapView(row);
    return true;
  });
  script.WaitFor([&] { return script.top() == login.view; });
  script.Check(8, [&] {
    return login.view->country_text() == u"日本(+81)" &&
           Profile::GetInstance()->GetCountryName() == u"日本" &&
           Profile::GetInstance()->GetCountryNum() == u"81";
  });
  script.Save("login-country");
  script.Add([&] {
    base::MessageLoop::current()->Quit();
    return true;
  });
  script.WaitFor([&] { return login.finished; });
  return script.Run();
}

TEST_F(LoginPageTest, ThePickerHoldsTheTableFiltersAndSetsTheCountryButton) {
  RunPageOnBothScreens("country_picker", {}, "country_");
}

}  // namespace
}  // namespace shell
