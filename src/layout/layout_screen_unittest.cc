// One layout that mixes the containers and every toolkit element, built on a
// real widget on the headless screen of each size: the tree, ids and string
// ids, the rectangles it lays out to, and the saved screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/gfx/codec/png_codec.h"
#include "app/resource_bundle_test_util.h"
#include "app/themed_images.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/config_parser.h"
#include "layout/screen_test_util.h"
#include "platform/display/screen.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/input.h"
#include "testing/child_process.h"
#include "views/controls/button/double_text_button.h"
#include "views/controls/button/halo_button.h"
#include "views/controls/button/image_button.h"
#include "views/controls/button/text_button.h"
#include "views/controls/image_view.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"
#include "views/screen_metrics.h"
#include "views/widget/widget_win.h"

namespace layout {
namespace {

// A vertical root with six children: a title; a horizontal grid bar whose weighted spacer fills
// the width between two 40-pixel buttons; a search field; a three-column grid of four cells, so
// the fourth wraps to a second row; a relative card with weight 1 that takes the leftover height;
// and an OK button holding a child view with a fixed bound. Every image name starts with has_, so
// ColouredImage supplies it.
const char16_t kFixture[] =
    u"<root layout=\"vertical\" background=\"#ffffff\">"
    u"<label id=\"title\" layout_width=\"fill_parent\" layout_height=\"30\" font_size=\"16\""
    u" font_weight=\"bold\" font_color=\"#7f203080\" alignment=\"center\""
    u" background=\"#d8e4f8\"><text>联系人 Contacts</text></label>"
    u"<view id=\"bar\" layout=\"horizontal_grid\" layout_width=\"fill_parent\""
    u" layout_height=\"40\" background=\"#404850\">"
    u"<imagebutton id=\"back\" layout_width=\"40\" pad_left=\"4\" horizontal_alignment=\"fill\""
    u" vertical_alignment=\"fill\"><normal>has_back</normal></imagebutton>"
    u"<view id=\"spacer\" layout_width=\"fill_parent\" layout_weight=\"1\"/>"
    u"<halobutton id=\"go\" layout_width=\"40\" pad_right=\"4\"><icon>has_go</icon></halobutton>"
    u"</view>"
    u"<textfield id=\"search\" layout_width=\"fill_parent\" layout_height=\"32\" pad_left=\"8\""
    u" pad_right=\"8\" pad_top=\"4\" tip=\"搜索 search\" max_count=\"20\"/>"
    u"<view id=\"grid\" layout=\"grid_layout\" column=\"3\" column_pad=\"4\" row_pad=\"4\""
    u" layout_width=\"wrap_content\" layout_height=\"wrap_content\" background=\"#eeeeee\">"
    u"<imageview id=\"cell1\" image_width=\"20\" image_height=\"20\" horizontal_alignment=\"fill\""
    u" vertical_alignment=\"fill\"><image>has_cell1</image></imageview>"
    u"<imageview id=\"cell2\" image_width=\"20\" image_height=\"20\" horizontal_alignment=\"fill\""
    u" vertical_alignment=\"fill\"><image>has_cell2</image></imageview>"
    u"<imageview id=\"cell3\" image_width=\"20\" image_height=\"20\" horizontal_alignment=\"fill\""
    u" vertical_alignment=\"fill\"><image>has_cell3</image></imageview>"
    u"<imageview id=\"cell4\" image_width=\"20\" image_height=\"20\" horizontal_alignment=\"fill\""
    u" vertical_alignment=\"fill\"><image>has_cell4</image></imageview>"
    u"</view>"
    u"<view id=\"card\" layout=\"relative\" layout_width=\"fill_parent\" layout_weight=\"1\""
    u" pad_top=\"4\" background=\"#f4f0e0\">"
    u"<imageview id=\"avatar\" layout_width=\"48\" layout_height=\"48\" pad_left=\"4\""
    u" center_vertical=\"true\" image_width=\"48\" image_height=\"48\">"
    u"<image>has_avatar</image></imageview>"
    u"<doubletextbutton id=\"name\" layout_width=\"fill_parent\" layout_height=\"40\""
    u" pad_left=\"56\" pad_right=\"4\" pad_top=\"4\" align_parent_top=\"true\" font_size=\"14\">"
    u"<mastertext>张三</mastertext><slavetext>13800000000</slavetext></doubletextbutton>"
    u"<label id=\"note\" layout_width=\"80\" layout_height=\"20\" align_parent_bottom=\"true\""
    u" align_parent_right=\"true\" pad_right=\"4\" pad_bottom=\"4\" alignment=\"right\">"
    u"<text>备注 note</text></label>"
    u"</view>"
    u"<button id=\"ok\" layout_width=\"120\" layout_height=\"36\" pad_top=\"4\" pad_bottom=\"4\""
    u" alignment=\"center\" color=\"#ffffff\"><text>确定 OK</text>"
    u"<normal_color>#3080f0</normal_color><pushed_color>#2060c0</pushed_color>"
    u"<view id=\"dot\" bound=\"2,2,6,6\" background=\"#ff4040\"/></button>"
    u"</root>";

// These are the ids written to rects.txt, in order. The test expects exactly these 17, and the
// child exits with 4 when one is not found.
const char* const kLayoutIds[] = {"title", "bar",  "back",   "spacer", "go",   "search", "grid",
                            "cell1", "cell2", "cell3", "cell4",  "card", "avatar", "name",
                            "note",  "ok",   "dot"};

// Every "has_*" image exists, in a colour of its own.
SkBitmap* ColouredImage(const std::u16string& name) {
  // Bitmaps are cached per name, so each name yields one bitmap. The colour depends on the name
  // alone, so the test process computes the same colour the child drew with.
  static std::map<std::u16string, SkBitmap> images;
  // Names without the has_ prefix get no image.
  if (name.compare(0, 4, u"has_") != 0) return nullptr;
  SkBitmap& image = images[name];
  if (image.empty()) {
    uint32_t hash = 2166136261u;
    for (char16_t c : name) hash = (hash ^ c) * 16777619u;
    image.setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
    image.allocPixels();
    // Each colour channel keeps only the hash bits under A0 and gains 40, so it is one of 40, 60,
    // C0 or E0 in hex. The colour is therefore never black or white, and alpha is always FF.
    image.eraseColor(0xFF000000u | (hash & 0x00A0A0A0u) | 0x00404040u);
  }
  return &image;
}

// The widget class a view was built as.
const char* TypeName(views::View* view) {
  // The first cast that succeeds names the view, so a class must be tested before any class it
  // derives from.
  if (dynamic_cast<views::DoubleTextButton*>(view)) return "DoubleTextButton";
  if (dynamic_cast<views::HaloButton*>(view)) return "HaloButton";
  if (dynamic_cast<views::ImageButton*>(view)) return "ImageButton";
  if (dynamic_cast<views::TextButton*>(view)) return "TextButton";
  if (dynamic_cast<views::Textfield*>(view)) return "Textfield";
  if (dynamic_cast<views::Label*>(view)) return "Label";
  if (dynamic_cast<views::ImageView*>(view)) return "ImageView";
  return "View";
}

class QuitTask : public base::Task {
 public:
  void Run() override { base::MessageLoop::current()->Quit(); }
};

// The root the fixture is parsed into; button presses are ignored.
class LayoutTestScreen : public views::View, public views::ButtonListener {
 public:
  void ButtonPressed(views::Button* /*sender*/, const views::Event& /*event*/) override {}
};

// Builds the fixture as a full-screen widget's contents. Writes one line per
// id to argv[1]/rects.txt: id, widget class, string id (or "-"), the rectangle in
// the owner's coordinates; saves argv[1]/layout.png.
WUZO_CHILD_MAIN(layout_screen) {
  // Each failing step has its own exit code, from 2 to 5, so a failed run shows which step stopped
  // it.
  if (argc < 2) return 2;
  const std::string out = argv[1];
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  app::SetThemedImageSource(&ColouredImage);
  base::MessageLoopForUI loop;

  auto* widget = new views::WidgetWin;
  widget->set_window_style(WS_POPUP | WS_VISIBLE);
  // The widget covers the whole screen, so fill_parent sizes and the saved image follow the
  // screen's size.
  widget->Init(nullptr, gfx::Rect(0, 0, platform::ScreenWidth(), platform::ScreenHeight()));
  auto* screen = new LayoutTestScreen;
  ConfigParser parser(screen);
  if (!parser.Parse(kFixture)) return 3;
  widget->SetContentsView(screen);
  screen->Layout();
  platform::RunUntilIdle();
  // The quit task is posted last, so the loop first runs the tasks queued ahead of it and then
  // returns for the measuring.
  loop.PostTask(FROM_HERE, new QuitTask);
  loop.Run();

  std::ofstream rects(out + "/rects.txt");
  for (const char* id : kLayoutIds) {
    views::View* view = parser.GetViewById(id);
    if (!view) return 4;
    gfx::Point origin;
    // Converting the parent's origin into the screen root and adding the view's own position gives
    // its rectangle in the root's coordinates, however deep the view sits.
    views::View::ConvertPointToView(view->GetParent(), screen, &origin);
    auto* button = dynamic_cast<views::Button*>(view);
    // Only buttons carry a string id. The others write "-", so every line keeps seven
    // space-separated fields for ReadRects.
    std::string string_id = button ? WideToUTF8(button->GetStringId()) : "-";
    rects << id << " " << TypeName(view) << " " << string_id << " "
          << origin.x() + view->x() << " " << origin.y() + view->y() << " " << view->width()
          << " " << view->height() << "\n";
  }
  rects.close();
  if (!platform::SaveScreenPng(out + "/layout.png")) return 5;
  widget->CloseNow();
  platform::RunUntilIdle();
  return 0;
}

// True when the screen's pixel at the centre of `rect` shows `color`.
bool ShowsColour(const SkBitmap& screen, const gfx::Rect& rect, SkColor color) {
  // Only the centre pixel is sampled, so each spot rectangle must centre on a plain area of its
  // colour.
  return NearColour(*screen.getAddr32(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2),
                    color);
}

struct Placed {
  std::string class_name;
  std::string string_id;
  gfx::Rect rect;
};

std::map<std::string, Placed> ReadRects(const std::string& path) {
  std::map<std::string, Placed> placed;
  std::ifstream in(path);
  std::string id;
  Placed p;
  int x, y, w, h;
  // Reading stops at the first line that does not parse, and a repeated id keeps its last line.
  while (in >> id >> p.class_name >> p.string_id >> x >> y >> w >> h) {
    p.rect = gfx::Rect(x, y, w, h);
    placed[id] = p;
  }
  return placed;
}

TEST(LayoutScreenTest, TheFixtureLaysOutToItsRectanglesOnEveryScreenSize) {
  for (const ScreenCase& c : kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder folder;
    ASSERT_TRUE(folder.valid());
    // The child runs with WUZO_SCREEN set to this case's screen and writes into this case's
    // folder.
    ASSERT_EQ(0, wuzo_testing::RunChild("layout_screen", {folder.Native()},
                                        {{"WUZO_SCREEN", c.screen}}));
    std::map<std::string, Placed> placed = ReadRects(folder.Native("rects.txt"));
    const int W = c.width, H = c.height, s = c.scale;
    // The weighted card takes what the others leave: 30 + 40 + 36 + 44 + 44.
    const int card_height = H - 194 * s - 4 * s;
    // Each row starts where the one above ends, plus its pad_top: search at 30 + 40 + 4 = 74, grid
    // at 74 + 32 = 106, card at 106 + 44 + 4 = 154, and OK ends 4 above the bottom at H - 40. The
    // grid's 76 is column_pad before, between and after three 20-pixel columns (4 + 20 + 4 + 20 +
    // 4 + 20 + 4). Its 44 is two rows with row_pad only between them (20 + 4 + 20). Every size
    // scales by s except the dot's bound.
    struct Expected {
      const char* id;
      const char* class_name;
      const char* string_id;
      gfx::Rect rect;
    } expected[] = {
        {"title", "Label", "-", {0, 0, W, 30 * s}},
        {"bar", "View", "-", {0, 30 * s, W, 40 * s}},
        {"back", "ImageButton", "back", {4 * s, 30 * s, 40 * s, 40 * s}},
        {"spacer", "View", "-", {44 * s, 30 * s, W - 88 * s, 40 * s}},
        {"go", "HaloButton", "go", {W - 44 * s, 30 * s, 40 * s, 40 * s}},
        {"search", "Textfield", "-", {8 * s, 74 * s, W - 16 * s, 32 * s}},
        {"grid", "View", "-", {(W - 76 * s) / 2, 106 * s, 76 * s, 44 * s}},
        {"cell1", "ImageView", "-", {(W - 76 * s) / 2 + 4 * s, 106 * s, 20 * s, 20 * s}},
        {"cell2", "ImageView", "-", {(W - 76 * s) / 2 + 28 * s, 106 * s, 20 * s, 20 * s}},
        {"cell3", "ImageView", "-", {(W - 76 * s) / 2 + 52 * s, 106 * s, 20 * s, 20 * s}},
        {"cell4", "ImageView", "-", {(W - 76 * s) / 2 + 4 * s, 130 * s, 20 * s, 20 * s}},
        {"card", "View", "-", {0, 154 * s, W, card_height}},
        {"avatar", "ImageView", "-",
         {4 * s, 154 * s + (card_height - 48 * s) / 2, 48 * s, 48 * s}},
        {"name", "DoubleTextButton", "name", {56 * s, 158 * s, W - 60 * s, 40 * s}},
        {"note", "Label", "-",
         {W - 84 * s, 154 * s + card_height - 24 * s, 80 * s, 20 * s}},
        {"ok", "TextButton", "ok", {(W - 120 * s) / 2, H - 40 * s, 120 * s, 36 * s}},
        // bound is in pixels as written, whatever the screen.
        {"dot", "View", "-", {(W - 120 * s) / 2 + 2, H - 40 * s + 2, 6, 6}},
    };
    // The child wrote one line per id, so the count must equal the 17 expected entries; a missing
    // or extra id fails here.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), placed.size());
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.id);
      ASSERT_EQ(1u, placed.count(e.id));
      const Placed& p = placed[e.id];
      EXPECT_EQ(e.class_name, p.class_name);
      EXPECT_EQ(e.string_id, p.string_id);
      EXPECT_EQ(e.rect, p.rect);
    }
    // The saved screen shows each coloured part inside its rectangle.
    SkBitmap screen;
    ASSERT_TRUE(ReadSavedScreen(folder, "layout.png", std::string("layout_") + c.screen + ".png",
                                &screen));
    // A full-screen widget saves an image of exactly the screen's size, W by H.
    ASSERT_EQ(W, screen.width());
    ASSERT_EQ(H, screen.height());
    const gfx::Rect& title = placed["title"].rect;
    const gfx::Rect& card = placed["card"].rect;
    const gfx::Rect& ok = placed["ok"].rect;
    // Spots sit where nothing covers the colour: the title's and card's top-left corners, away
    // from the centred text and the card's children; the OK button's bottom-left corner, away from
    // its text and the dot; and the bar, sampled through the spacer, which has no background of
    // its own. An image's expected colour is its top-left pixel, because each image is filled with
    // a single colour.
    struct Spot {
      const char* what;
      gfx::Rect where;
      SkColor color;
    } spots[] = {
        {"title background", {title.x(), title.y(), 4, 4}, 0xFFD8E4F8},
        {"bar background", placed["spacer"].rect, 0xFF404850},
        {"back image", placed["back"].rect, *ColouredImage(u"has_back")->getAddr32(0, 0)},
        {"first cell", placed["cell1"].rect, *ColouredImage(u"has_cell1")->getAddr32(0, 0)},
        {"fourth cell", placed["cell4"].rect, *ColouredImage(u"has_cell4")->getAddr32(0, 0)},
        {"card background", {card.x(), card.y(), 2, 2}, 0xFFF4F0E0},
        {"avatar", placed["avatar"].rect, *ColouredImage(u"has_avatar")->getAddr32(0, 0)},
        {"ok button", {ok.x(), ok.bottom() - 6, 6, 6}, 0xFF3080F0},
        {"dot", placed["dot"].rect, 0xFFFF4040},
    };
    for (const Spot& spot : spots) EXPECT_TRUE(ShowsColour(screen, spot.where, spot.color)) << spot.what;
  }
}

}  // namespace
}  // namespace layout
