// The contact chooser in a child process on each screen size, against the
// fake service: ticking rows and the count in the title, the search field
// filtering at the next idle moment, and "ok" resolving uids behind the
// overlay, naming the contacts the service does not know and handing the
// rest to the opening page.
#include "screens/tweet/select_contacts_view.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "fake_service/contact_endpoints.h"
#include "gtest/gtest.h"
#include "layout/list_model.h"
#include "layout/multi_choice_list_view.h"
#include "layout/screen_test_util.h"
#include "page_kit/message_box_answerer.h"
#include "page_kit/page_test_child.h"
#include "testing/child_process.h"
#include "testing/signed_in_service_test.h"
#include "tweet/select_contacts_listener.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"

namespace wuzo {
namespace {

// The page below the chooser: what it was told.
class Opener : public views::View, public SelectContactsListener {
 public:
  void OnContactChosen(const ContactWithData& contact) override {
    calls.push_back("one " + WideToUTF8(contact.GetDisplayName()));
  }
  void OnContactsChosen(const std::vector<ContactWithData>& contacts) override {
    std::string line = "several";
    for (const ContactWithData& contact : contacts)
      line += " " + WideToUTF8(contact.GetDisplayName());
    calls.push_back(line);
  }
  std::vector<std::string> calls;
};

// Taps the row named `name`; false when it does not show.
bool TapRow(SelectContactsView* page, const std::u16string& name) {
  return page_kit_testing::TapListRow(page->list(), name);
}

std::string Title(SelectContactsView* page) {
  return WideToUTF8(page->title_label()->GetText());
}

// argv: output folder, server URL, script ("pick", "one", "none"). Writes
// one fact per line to facts.txt.
WUZO_CHILD_MAIN(chooser_page) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  const std::string script = argv[3];
  std::ofstream facts(out + "/facts.txt");
  page_kit_testing::PageChild child(argv[2]);
  page_kit_testing::MessageBoxAnswerer boxes;
  auto* opener = new Opener;
  child.Push(opener);
  auto* page = new SelectContactsView(true, opener);
  child.Push(page);
  facts << "rows " << page->list()->model()->GetCount() << "\n";

  if (script == "pick") {
    if (!child.Save(out, "chooser")) return 3;
    // Ticking and unticking a row counts 0.
    if (!TapRow(page, u"张三") || !TapRow(page, u"张三")) return 4;
    facts << Title(page) << "\n";
    if (!TapRow(page, u"张三") || !TapRow(page, u"李四")) return 4;
    facts << Title(page) << "\n";
    if (!child.Save(out, "chooser_ticked")) return 3;
    // Keys change the field; the list follows when the UI is idle.
    page_kit_testing::Tap(page->search_field());
    platform::InjectText(u"wang");
    platform::RunUntilIdle();
    facts << "typed " << WideToUTF8(page->search_field()->text()) << " rows "
          << page->list()->model()->GetCount() << "\n";
    child.Settle();
    facts << "idle rows " << page->list()->model()->GetCount() << "\n";
    if (!TapRow(page, u"王五")) return 4;
    facts << Title(page) << "\n";
    if (!child.Save(out, "chooser_search")) return 3;
    boxes.Answer("ok", page_kit_testing::ScreenPng(out, "chooser_box"));
  } else if (script == "one") {
    if (!TapRow(page, u"李四")) return 4;
  }
  page_kit_testing::Tap(page_kit_testing::FindButton(page, u"ok"));
  child.Settle();
  for (const std::u16string& text : boxes.texts()) facts << "box " << WideToUTF8(text) << "\n";
  for (const std::string& call : opener->calls) facts << call << "\n";
  facts << "pages " << child.navigation()->GetChildViewCount() << "\n";
  return 0;
}

class ChooserTest : public page_kit_testing::PageTest {
 protected:
  ChooserTest() : PageTest("chooser_page") {}

  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    endpoints_.AddUser("13912345678", 9001);
    AddContact(u"张", u"三", u"13800000003", 501);
    AddContact(u"李", u"四", u"13912345678", 0);
    AddContact(u"王", u"五", u"13700000005", 0);
    AddContact(u"赵", u"六", u"13600000006", 0);
    AddContact(u"钱", u"七", u"13500000007", 0);
  }
};

TEST_F(ChooserTest, TicksSearchAndResolveOnBothScreens) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    const std::vector<std::string> expected = {
        "rows 5",
        "选择联系人(0)",
        "选择联系人(2)",
        "typed wang rows 5",
        "idle rows 1",
        "选择联系人(3)",
        "box 王五 姓名或号码不正确",
        // Chosen ids ascending: the order the contacts were added in.
        "several 张三 李四",
        "pages 1",
    };
    EXPECT_EQ(expected, Run("pick", c, out));
    page_kit_testing::ExpectScreens(
        out, {"chooser", "chooser_ticked", "chooser_search", "chooser_box"}, c.screen);
  }
}

TEST_F(ChooserTest, OneContactGoesAloneAndNoneGoesNowhere) {
  const struct {
    const char* script;
    std::vector<std::string> facts;
  } kCases[] = {
      {"one", {"rows 5", "one 李四", "pages 1"}},
      {"none", {"rows 5", "pages 1"}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.script);
    platform::ScopedTestFolder out;
    EXPECT_EQ(test.facts, Run(test.script, layout::kScreenCases[0], out));
  }
  // Only the contact without a uid was asked about.
  EXPECT_EQ(1u, service_->RequestsTo("contact/create_at.json").size());
}

}  // namespace
}  // namespace wuzo
