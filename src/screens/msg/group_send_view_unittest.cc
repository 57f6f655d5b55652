// The group-send recipient page in a child process on each screen size:
// its count line, rows with framed or default avatars, its back button only
// acting while the page is on top, and the saved screens.
#include "screens/msg/group_send_view.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "layout/m_list_view.h"
#include "layout/screen_test_util.h"
#include "screens/msg/recipient_item_view.h"
#include "screens/msg/screen_child_test.h"
#include "page_kit/page_test_child.h"
#include "testing/child_process.h"
#include "views/controls/label.h"

namespace {

ContactWithData Recipient(const char16_t* last, const char16_t* first, SkColor avatar) {
  ContactWithData contact;
  contact.last_name_ = last;
  contact.first_name_ = first;
  if (avatar) {
    contact.avatar_.setConfig(SkBitmap::kARGB_8888_Config, 60, 60);
    contact.avatar_.allocPixels();
    contact.avatar_.eraseColor(avatar);
  }
  return contact;
}

// Writes one line per fact to argv[1]/facts.txt and saves the page.
WUZO_CHILD_MAIN(group_send_page) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  std::ofstream facts(out + "/facts.txt");
  page_kit_testing::PageChild child("");
  child.Push(new views::View);

  auto* page = new GroupSendView({Recipient(u"张", u"三", 0xFFE57373), Recipient(u"李", u"四", 0),
                                  Recipient(u"欧阳", u"娜娜", 0xFF64B5F6)});
  child.Push(page);
  if (!child.Save(out, "group_send")) return 3;
  facts << WideToUTF8(page->sum_label()->GetText()) << "\n";
  for (int i = 0; i < page->list()->GetChildViewCount(); ++i) {
    auto* row = static_cast<RecipientItemView*>(page->list()->GetChildViewAt(i));
    facts << WideToUTF8(row->contact().GetDisplayName()) << " " << row->framed() << " "
          << row->height() << "\n";
  }

  // Covered by another page, the back button does nothing.
  views::Button* cancel = page_kit_testing::FindButton(page, u"cancel");
  auto* cover = new views::View;
  child.Push(cover);
  page->ButtonPressed(cancel, views::MouseEvent(views::Event::ET_MOUSE_RELEASED, 0, 0, 0));
  facts << "covered " << child.navigation()->GetChildViewCount() << "\n";
  child.navigation()->PopView(cover, false, true);
  child.Settle();
  page_kit_testing::Tap(cancel);
  child.Settle();
  facts << "tapped " << child.navigation()->GetChildViewCount() << "\n";

  auto* empty = new GroupSendView({});
  child.Push(empty);
  facts << WideToUTF8(empty->sum_label()->GetText()) << " " << empty->list()->GetChildViewCount()
        << "\n";
  if (!child.Save(out, "group_send_empty")) return 4;
  return 0;
}

class GroupSendViewTest : public msg_ui_testing::ScreenChildTest {
 protected:
  void SetUp() override { ASSERT_TRUE(FreshPhone()); }
};

TEST_F(GroupSendViewTest, RowsCountAndBackButtonOnBothScreens) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    const std::vector<std::string> lines =
        page_kit_testing::RunPageChild("group_send_page", {out.Native()}, c.screen, Folder(), out);
    const std::string row = std::to_string(48 * c.scale);
    const std::vector<std::string> expected = {
        "共3个联系人",        "张三 1 " + row, "李四 0 " + row, "欧阳娜娜 1 " + row,
        "covered 3",          "tapped 1",      "共0个联系人 0"};
    EXPECT_EQ(expected, lines);
    page_kit_testing::ExpectScreens(out, {"group_send", "group_send_empty"}, c.screen);
  }
}

}  // namespace
