// The layout that uses every element of the parser's table, built on a real
// widget on the headless screen of each size, filled as a screen would fill
// it, and saved as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "app/gfx/codec/png_codec.h"
#include "app/resource_bundle_test_util.h"
#include "app/themed_images.h"
#include "base/message_loop.h"
#include "base/scoped_refptr.h"
#include "base/test_tasks.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/category_list_view.h"
#include "layout/config_parser.h"
#include "layout/element_table.h"
#include "layout/full_layout_fixture.h"
#include "layout/progress_view.h"
#include "layout/rich_label.h"
#include "layout/selectable_list_view.h"
#include "layout/slider_view.h"
#include "layout/styled_text.h"
#include "layout/tab_bar.h"
#include "layout/text_patterns.h"
#include "layout/text_view.h"
#include "platform/display/screen.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/input.h"
#include "testing/child_process.h"
#include "views/screen_metrics.h"
#include "views/widget/widget_win.h"

namespace layout {
namespace {

// Stand-ins for the theme's images: plain shapes in colours of their own.
SkBitmap* StandInImage(const std::u16string& wide_name) {
  // Each known name gets a solid block of its own size and colour, so its place shows in the saved
  // picture.
  struct Image {
    const char* name;
    int width, height;
    SkColor color;
  } static const kImages[] = {
      {"back", 16, 16, 0xFF4A6A8A},         {"halo", 18, 18, 0xFFE0A020},
      {"mic", 12, 16, 0xFF30A060},          {"sync", 12, 12, 0xFF2080D0},
      {"avatar", 20, 20, 0xFF9060C0},       {"tab_me", 14, 14, 0xFFF0F0F0},
      {"tab_sel_bg", 8, 8, 0xFF5C7A90},     {"dragger", 14, 20, 0xFF2A7FD0},
      {"dragger_bg_left", 3, 6, 0xFF707880}, {"dragger_bg_middle", 4, 6, 0xFFA0A8B0},
      {"dragger_bg_right", 3, 6, 0xFF707880}, {"selected", 14, 14, 0xFF30A060},
      {"item_bg_over", 4, 4, 0xFFCCE4FF},   {"topbar_bg", 4, 4, 0xFF3C4C5C},
      {"bar_fold", 8, 8, 0xFFB0B8C0},       {"bar_unfold", 8, 8, 0xFFF0F0F0},
      {"contact_bar_bg", 4, 4, 0xFFD8DEE4}, {"dynamic", 16, 16, 0xFF2080D0},
      {"emo_im_smile", 16, 16, 0xFFF0C020},
  };
  // Bitmaps are kept for the life of the process, so a name always yields the same pointer and
  // each bitmap is filled only once.
  static std::map<std::string, SkBitmap> made;
  std::string name = WideToUTF8(wide_name);
  // The nine parts of the card's frame.
  SkColor frame = name.compare(0, 6, "frame_") == 0 ? 0xFFB8C4D0 : 0;
  const Image* image = nullptr;
  for (const Image& candidate : kImages) {
    if (name == candidate.name) image = &candidate;
  }
  // Names in neither set return null, the same as having no image.
  if (!image && !frame) return nullptr;
  SkBitmap& bitmap = made[name];
  if (bitmap.empty()) {
    bitmap.setConfig(SkBitmap::kARGB_8888_Config, image ? image->width : 3,
                     image ? image->height : 3);
    bitmap.allocPixels();
    bitmap.eraseColor(image ? image->color : frame);
  }
  return &bitmap;
}

class FullTestSource : public CategoryListSource {
 public:
  // Two categories, with ids 1 and 2; GetItems keys its text on whether the id is 1.
  void GetCategories(std::vector<CategoryInfo>* categories) override {
    *categories = {{u"好友 Friends", 1, 2}, {u"同事 Work", 2, 1}};
  }
  void GetItems(int32_t category_id, int from, int to, std::vector<CategoryItem>* items) override {
    for (int i = from; i < to; ++i) {
      CategoryItem item;
      // Items are made on request for the range from to to; the text ends in the letter 'A' + i,
      // so i = 2 gives "C".
      item.text = (category_id == 1 ? u"朋友 " : u"同事 ") + std::u16string(1, u'A' + i);
      item.value = i;
      items->push_back(item);
    }
  }
};

class FullTestScreen : public views::View, public views::ButtonListener {
 public:
  // Presses are ignored; the screen exists so the parser has a root view and a button listener.
  void ButtonPressed(views::Button* /*sender*/, const views::Event& /*event*/) override {}
};

// Fills the widgets as their screens would.
void Fill(const ConfigParser& parser) {
  // Each cast relies on the id naming the element that kFullIds lists for it.
  static_cast<TabBar*>(parser.GetViewById("tabs"))->SelectItem(u"contacts");
  static_cast<RichLabel*>(parser.GetViewById("version"))
      ->SetMarkup(u"<text font_color=\"#808080\">版本 </text><text font_size=\"16\""
                  u" font_weight=\"bold\" font_color=\"#d04020\">2.1</text>");
  auto* box = static_cast<ProgressView*>(parser.GetViewById("box"));
  box->percent = 40;
  box->caption = u"同步";
  auto* bar = static_cast<ProgressView*>(parser.GetViewById("bar"));
  bar->box_style = false;
  bar->percent = 70;
  bar->caption = u"导入 70%";
  static_cast<SliderView*>(parser.GetViewById("zoom"))
      ->SetRange(1.0, 2.0, 0.1, 1.5, views::ScaleForScreen(24));
  // The styled text is reference counted, so the text view can hold it after `notes` goes out of
  // scope.
  scoped_refptr<StyledText> notes(new StyledText);
  FeedPatternSet()->Parse(
      u"欢迎 <a href=\"http://w/\">wuzo</a> [微笑] 长的一行文字会自动换行 wraps\n第二段", notes.get());
  static_cast<TextView*>(parser.GetViewById("notes"))->SetStyledText(notes.get());
  auto* choices = static_cast<SelectableListView*>(parser.GetViewById("choices"));
  choices->AddItem(u"WLAN", true);
  choices->AddItem(u"GPRS", false);
  auto* categories = static_cast<CategoryListView*>(parser.GetViewById("categories"));
  // The view takes ownership of the source; ReloadCategories then asks it for the two categories.
  categories->SetSource(std::make_unique<FullTestSource>());
  categories->ReloadCategories();
  auto* fixed = static_cast<FixCategoryListView*>(parser.GetViewById("fixed"));
  // The fixed list is filled directly through its categories vector, one category per name, each
  // holding one item named after it plus " 1".
  for (const char16_t* name : {u"常用", u"其他"}) {
    FixCategoryListView::Category category;
    category.name = name;
    CategoryItem item;
    item.text = std::u16string(name) + u" 1";
    category.items.push_back(item);
    fixed->categories()->push_back(category);
  }
}

// The ids of the fixture with the element each names.
const struct {
  const char* id;
  const char* element;
} kFullIds[] = {{"tabs", "tabbar"},          {"version", "richlabel"},
            {"form", "groupview"},       {"name", "textfield"},
            {"back", "imagebutton"},     {"halo", "halobutton"},
            {"talk", "longpressbutton"}, {"card", "doubletextbutton"},
            {"save", "button"},          {"badge", "view"},
            {"title", "label"},          {"box", "progressview"},
            {"bar", "progressview"},     {"loading", "loadingview"},
            {"zoom", "sliderview"},      {"notes", "textview"},
            {"avatar", "imageview"},     {"scroller", "draggableviewex"},
            {"choices", "selectablelistview"}, {"categories", "categorylistview"},
            {"fixed", "fixcategorylistview"}, {"list", "listview"},
            {"mlist", "mlistview"},      {"suffix", "suffixlistview"},
            {"multi", "multichoicelistview"}, {"listex", "listviewex"}};

// Builds the full layout as a full-screen widget's contents; writes the ids
// that built no view to argv[1]/missing.txt and saves argv[1]/full.png.
WUZO_CHILD_MAIN(full_layout_screen) {
  // Exit codes: 2 when no output folder is given, 3 when the layout does not parse, 5 when the
  // picture is not saved; the test accepts only 0.
  if (argc < 2) return 2;
  const std::string out = argv[1];
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  app::SetThemedImageSource(&StandInImage);
  base::MessageLoopForUI loop;
  auto* widget = new views::WidgetWin;
  widget->set_window_style(WS_POPUP | WS_VISIBLE);
  // The widget covers the whole screen, so the picture shows the layout at that screen's size.
  widget->Init(nullptr, gfx::Rect(0, 0, platform::ScreenWidth(), platform::ScreenHeight()));
  auto* screen = new FullTestScreen;
  ConfigParser parser(screen);
  if (!parser.Parse(kFullLayout)) return 3;
  // The widgets are filled before the screen becomes the contents and is laid out, so they are
  // sized with their data.
  Fill(parser);
  widget->SetContentsView(screen);
  screen->Layout();
  platform::RunUntilIdle();
  // The quit task is queued after any pending work, so Run handles that work before returning.
  loop.PostTask(FROM_HERE, new base::QuitTask);
  loop.Run();
  // Stays empty when every table element built its view; the test compares it with "".
  std::ofstream missing(out + "/missing.txt");
  for (const auto& entry : kFullIds) {
    // Elements of the table must build their view.
    if (FindElement(entry.element) && !parser.GetViewById(entry.id)) missing << entry.id << "\n";
  }
  missing.close();
  if (!platform::SaveScreenPng(out + "/full.png")) return 5;
  // The close's own tasks run before the process exits.
  widget->CloseNow();
  platform::RunUntilIdle();
  return 0;
}

TEST(FullLayoutTest, TheFixtureUsesEveryElementOfTheTable) {
  const std::string fixture = WideToUTF8(kFullLayout);
  size_t count = 0;
  // Lists the table itself, so a new element fails this test until the fixture uses it.
  const ElementEntry* entries = AllElements(&count);
  ASSERT_GT(count, 0u);
  for (size_t i = 0; i < count; ++i) {
    std::string name = entries[i].name;
    // The trailing space or ">" keeps a name from matching a longer element name that starts with
    // it.
    EXPECT_TRUE(fixture.find("<" + name + " ") != std::string::npos ||
                fixture.find("<" + name + ">") != std::string::npos)
        << name;
  }
}

TEST(FullLayoutTest, EveryElementBuildsAndTheScreenIsSavedOnEverySize) {
  // Each size runs in its own child process with WUZO_SCREEN set and writes into a fresh folder.
  for (const char* size : {"240x320", "480x800"}) {
    SCOPED_TRACE(size);
    platform::ScopedTestFolder folder;
    ASSERT_TRUE(folder.valid());
    ASSERT_EQ(0, wuzo_testing::RunChild("full_layout_screen", {folder.Native()},
                                        {{"WUZO_SCREEN", size}}));
    EXPECT_EQ("", folder.Read("missing.txt"));
    std::string png = folder.Read("full.png");
    SkBitmap picture;
    ASSERT_TRUE(gfx::PNGCodec::Decode(reinterpret_cast<const unsigned char*>(png.data()),
                                      png.size(), &picture));
    // The picture's width must equal the first number of the size.
    EXPECT_EQ(std::strcmp(size, "240x320") == 0 ? 240 : 480, picture.width());
    // Setting WUZO_KEEP_SCREEN_PNG to a folder copies each picture there so it can be looked at.
    if (const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG")) {
      std::ofstream(std::string(keep) + "/full_layout_" + size + ".png", std::ios::binary) << png;
    }
  }
}

}  // namespace
}  // namespace layout
