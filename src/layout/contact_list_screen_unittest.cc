// A contacts screen of 10,000 rows built from its layout on a real widget on
// the headless screen of each size, dragged to the middle of the list with
// the pen still down: the rows that show, the scroll bar's thumb where the
// offset puts it, and the saved screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/resource_bundle_test_util.h"
#include "app/themed_images.h"
#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/config_parser.h"
#include "layout/draggable_view_ex.h"
#include "layout/list_model.h"
#include "layout/screen_test_util.h"
#include "layout/suffix_list_view.h"
#include "platform/display/screen.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/input.h"
#include "testing/child_process.h"
#include "views/screen_metrics.h"
#include "views/widget/widget_win.h"

namespace layout {
namespace {

constexpr int kRows = 10000;
constexpr SkColor kThumbColor = 0xFF6A7480;

const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#ffffff\">"
    u"<label id=\"title\" layout_width=\"fill_parent\" layout_height=\"36\" font_weight=\"bold\""
    u" alignment=\"center\" font_color=\"#ffffff\" background=\"#2f6fb0\">"
    u"<text>联系人</text></label>"
    u"<draggableviewex id=\"scroll\" show_scroll=\"true\" layout_width=\"fill_parent\""
    u" layout_weight=\"1\">"
    u"<suffixlistview id=\"list\" layout_width=\"fill_parent\"/>"
    u"</draggableviewex></root>";

// 10,000 contacts: Chinese names, mobile numbers, every third without an
// avatar, every seventh with its number matched from the fourth digit on.
class ContactsModel : public ListModel {
 public:
  int GetCount() override { return kRows; }
  bool GetItems(int from, int to, std::vector<ContactListItem>* items) override {
    if (from < 0 || to <= from || from >= kRows) return false;
    for (int i = from; i < to && i < kRows; ++i) items->push_back(Row(i));
    return true;
  }

 private:
  ContactListItem Row(int i) {
    static const char16_t kSurnames[] = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
    static const char16_t kGiven[] = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀英华";
    ContactListItem item;
    item.display_name += kSurnames[i % 20];
    item.display_name += kGiven[(i / 20) % 20];
    if (i % 3) item.display_name += kGiven[(i * 7) % 20];
    std::string number = "138" + std::to_string(10000000 + i * 7);
    item.detail.assign(number.begin(), number.end());
    if (i % 7 == 0) item.highlight_mask = u"???" + std::u16string(5, u'1') + u"???";
    if (i % 3) item.avatar = Avatar(i);
    item.contact_id = 100000 + i;
    return item;
  }

  // A square in one of six colours with a lighter middle.
  static SkBitmap Avatar(int i) {
    static const SkColor kColors[] = {0xFFE57373, 0xFF64B5F6, 0xFF81C784,
                                      0xFFFFB74D, 0xFFBA68C8, 0xFF4DB6AC};
    SkBitmap image;
    image.setConfig(SkBitmap::kARGB_8888_Config, 40, 40);
    image.allocPixels();
    image.eraseColor(kColors[i % 6]);
    for (int y = 12; y < 28; ++y)
      for (int x = 12; x < 28; ++x) *image.getAddr32(x, y) = 0xFFF5F5F5;
    return image;
  }
};

// The scroll bar's three parts, 4 pixels wide (8 on big screens).
SkBitmap* ThemeImage(const std::u16string& name) {
  static SkBitmap parts[3];
  int index = name == u"scrollbar_top" ? 0 : name == u"scrollbar_middle" ? 1
            : name == u"scrollbar_bottom" ? 2 : -1;
  if (index < 0) return nullptr;
  SkBitmap& image = parts[index];
  if (image.empty()) {
    const int side = views::ScaleForScreen(4);
    image.setConfig(SkBitmap::kARGB_8888_Config, side, side);
    image.allocPixels();
    image.eraseColor(kThumbColor);
  }
  return &image;
}

class ContactsTestScreen : public views::View {};

// Builds the screen full-size, sets the model, scrolls to the middle and
// drags 60 pixels up with the pen held. Writes argv[1]/state.txt: scroll
// offset, maximum, view height and the scroll view's top on the screen;
// saves argv[1]/contacts.png.
WUZO_CHILD_MAIN(contact_list_screen) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  app::SetThemedImageSource(&ThemeImage);
  base::MessageLoopForUI loop;

  auto* widget = new views::WidgetWin;
  widget->set_window_style(WS_POPUP | WS_VISIBLE);
  const int width = platform::ScreenWidth();
  const int height = platform::ScreenHeight();
  widget->Init(nullptr, gfx::Rect(0, 0, width, height));
  auto* screen = new ContactsTestScreen;
  ConfigParser parser(screen);
  if (!parser.Parse(kLayout)) return 3;
  widget->SetContentsView(screen);
  screen->Layout();
  auto* scroll = static_cast<DraggableViewEx*>(parser.GetViewById("scroll"));
  auto* list = static_cast<SuffixListView*>(parser.GetViewById("list"));
  list->SetModel(new ContactsModel);
  scroll->ScrollBy(scroll->GetMaxScrollOffset() / 2);
  scroll->Layout();
  platform::RunUntilIdle();

  const POINT start{width / 2, scroll->y() + scroll->height() / 2};
  platform::InjectPen(platform::PenAction::kDown, start);
  platform::RunUntilIdle();
  for (int step = 1; step <= 4; ++step) {
    platform::InjectPen(platform::PenAction::kMove, POINT{start.x, start.y - 15 * step});
    platform::RunUntilIdle();
  }
  loop.PostTask(FROM_HERE, new base::QuitTask);
  loop.Run();

  std::ofstream(out + "/state.txt") << scroll->scroll_offset() << " "
                                    << scroll->GetMaxScrollOffset() << " " << scroll->height()
                                    << " " << scroll->y() << " " << list->row_height() << "\n";
  if (!platform::SaveScreenPng(out + "/contacts.png")) return 5;
  platform::InjectPen(platform::PenAction::kUp, POINT{start.x, start.y - 60});
  widget->CloseNow();
  platform::RunUntilIdle();
  return 0;
}

TEST(ContactListScreenTest, TenThousandRowsMidScrollShowTheScrollBar) {
  for (const ScreenCase& c : kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder folder;
    ASSERT_TRUE(folder.valid());
    ASSERT_EQ(0, wuzo_testing::RunChild("contact_list_screen", {folder.Native()},
                                        {{"WUZO_SCREEN", c.screen}}));
    int offset = 0, max = 0, h = 0, top = 0, row = 0;
    std::ifstream(folder.Native("state.txt")) >> offset >> max >> h >> top >> row;
    EXPECT_EQ(47 * c.scale, row);
    EXPECT_EQ(36 * c.scale, top);
    EXPECT_EQ(c.height - top, h);
    EXPECT_EQ(kRows * row - h, max);
    EXPECT_EQ(max / 2 + 60, offset);  // the drag moved the content with the pen

    SkBitmap shot;
    ASSERT_TRUE(ReadSavedScreen(folder, "contacts.png", std::string("contacts_") + c.screen + ".png",
                                &shot));
    ASSERT_EQ(c.width, shot.width());
    ASSERT_EQ(c.height, shot.height());
    // The thumb: as short as its three parts, halfway down, 6 px from the
    // right edge.
    const int thumb = 12 * c.scale;
    const int thumb_top = top + static_cast<int>(static_cast<int64_t>(h - thumb) * offset / max);
    const int thumb_x = c.width - 6 - 2 * c.scale;
    EXPECT_TRUE(NearColour(*shot.getAddr32(thumb_x, thumb_top + thumb / 2), kThumbColor));
    EXPECT_FALSE(NearColour(*shot.getAddr32(thumb_x, thumb_top - 2), kThumbColor));
    EXPECT_FALSE(NearColour(*shot.getAddr32(thumb_x, thumb_top + thumb + 2), kThumbColor));
    // Separators under the rows that show, a row height apart.
    const int first_bottom = top + row - 1 - (offset % row);
    int separators = 0;
    for (int y = first_bottom; y < c.height; y += row)
      separators += NearColour(*shot.getAddr32(c.width - 20, y), 0xFF888888);
    EXPECT_EQ((c.height - first_bottom + row - 1) / row, separators);
  }
}

}  // namespace
}  // namespace layout
