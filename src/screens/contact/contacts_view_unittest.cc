// The contacts page in a child process on each screen size, against the
// fake service: the list and its pinyin search, the share sheet and the
// chooser it opens, and a row tap opening the portal with the uid the
// service gives (0 when it knows none).
#include "screens/contact/contacts_view.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "screens/contact/user_portal_view.h"
#include "fake_service/contact_endpoints.h"
#include "gtest/gtest.h"
#include "layout/action_sheet.h"
#include "layout/list_model.h"
#include "layout/screen_test_util.h"
#include "layout/suffix_list_view.h"
#include "page_kit/page_test_child.h"
#include "testing/child_process.h"
#include "testing/signed_in_service_test.h"
#include "screens/tweet/select_contacts_view.h"
#include "views/controls/textfield/textfield.h"

namespace contact {
namespace {

// The names the list shows, in order, joined by blanks.
std::string Rows(ContactsView* page) {
  layout::ListModel* model = page->list()->model();
  std::vector<layout::ContactListItem> rows;
  model->GetItems(0, model->GetCount(), &rows);
  std::string names;
  for (const layout::ContactListItem& row : rows)
    names += (names.empty() ? "" : " ") + WideToUTF8(row.display_name);
  return names;
}

// Taps the row named `name`; false when it does not show.
bool TapRow(ContactsView* page, const std::u16string& name) {
  return page_kit_testing::TapListRow(page->list(), name);
}

std::string TopPage(page_kit_testing::PageChild* child) {
  views::View* top = child->navigation()->GetTopView();
  if (dynamic_cast<ContactsView*>(top)) return "contacts";
  if (dynamic_cast<layout::ActionSheet*>(top)) return "sheet";
  if (dynamic_cast<wuzo::SelectContactsView*>(top)) return "chooser";
  if (auto* portal = dynamic_cast<UserPortalView*>(top))
    return "portal " + std::to_string(portal->uid());
  return "other";
}

// argv: output folder, server URL, script ("look" or "logged_out"). Writes
// one fact per line to facts.txt.
WUZO_CHILD_MAIN(contacts_page) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  const std::string script = argv[3];
  std::ofstream facts(out + "/facts.txt");
  page_kit_testing::PageChild child(argv[2]);
  auto* page = new ContactsView;
  child.Push(page);
  views::Button* share = page_kit_testing::FindButton(page, u"share");

  if (script == "logged_out") {
    LoginService::GetInstance()->Logout();
    page_kit_testing::Tap(share);
    child.FinishAnimations();
    facts << TopPage(&child) << "\n";
    return 0;
  }

  facts << Rows(page) << "\n";
  if (!child.Save(out, "contacts")) return 3;
  // Typing filters by pinyin once the UI is idle.
  page_kit_testing::Tap(page->search_field());
  platform::InjectText(u"zh");
  child.Settle();
  facts << "zh: " << Rows(page) << "\n";
  if (!child.Save(out, "contacts_search")) return 3;
  page->search_field()->SetText(std::u16string());
  child.Settle();

  // The sheet offers one choice and cancel; cancelling changes nothing.
  page_kit_testing::Tap(share);
  child.FinishAnimations();
  auto* sheet = dynamic_cast<layout::ActionSheet*>(child.navigation()->GetTopView());
  if (!sheet) return 4;
  for (const auto& item : sheet->items())
    facts << WideToUTF8(item.first) << "|" << WideToUTF8(item.second) << " ";
  facts << "\n";
  if (!child.Save(out, "contacts_sheet")) return 3;
  page_kit_testing::Tap(page_kit_testing::FindButton(sheet, u"cancel"));
  child.FinishAnimations();
  facts << TopPage(&child) << "\n";
  // Its one choice opens the chooser.
  page_kit_testing::Tap(share);
  child.FinishAnimations();
  page_kit_testing::Tap(page_kit_testing::FindButton(child.navigation()->GetTopView(), u"message"));
  child.FinishAnimations();
  facts << TopPage(&child) << "\n";
  child.navigation()->PopView(child.navigation()->GetTopView(), false, true);
  child.Settle();

  // Rows without a uid ask the service first.
  for (const char16_t* name : {u"张三", u"李四", u"王五"}) {
    if (!TapRow(page, name)) return 5;
    child.FinishAnimations();
    facts << TopPage(&child) << "\n";
    child.navigation()->PopView(child.navigation()->GetTopView(), false, true);
    child.FinishAnimations();
  }
  return 0;
}

class ContactsPageTest : public page_kit_testing::PageTest {
 protected:
  ContactsPageTest() : PageTest("contacts_page") {}

  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    endpoints_.AddUser("13912345678", 9001);
    const struct {
      const char16_t* last;
      const char16_t* first;
      const char16_t* mobile;
      int64_t uid;
    } kContacts[] = {{u"张", u"三", u"13800000003", 501},
                     {u"李", u"四", u"13912345678", 0},
                     {u"王", u"五", u"13700000005", 0},
                     {u"赵", u"六", u"13600000006", 0},
                     {u"钱", u"七", u"13500000007", 0}};
    for (const auto& c : kContacts) AddContact(c.last, c.first, c.mobile, c.uid);
  }
};

TEST_F(ContactsPageTest, SearchShareAndPortalsOnBothScreens) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    const std::vector<std::string> expected = {
        "李四 钱七 王五 张三 赵六",
        "zh: 张三 赵六",
        "WUZO短信|message 取消|cancel ",
        "contacts",
        "chooser",
        "portal 501",
        "portal 9001",
        "portal 0",
    };
    EXPECT_EQ(expected, Run("look", c, out));
    page_kit_testing::ExpectScreens(out, {"contacts", "contacts_search", "contacts_sheet"},
                                    c.screen);
  }
}

TEST_F(ContactsPageTest, ShareDoesNothingWhileLoggedOut) {
  platform::ScopedTestFolder out;
  EXPECT_EQ(std::vector<std::string>{"contacts"}, Run("logged_out", layout::kScreenCases[0], out));
}

}  // namespace
}  // namespace contact
