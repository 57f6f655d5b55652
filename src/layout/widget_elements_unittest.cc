// The layout elements of the engine's own widgets: what each builds, what
// it reads, and which listener slot it takes.
#include <gtest/gtest.h>

#include <string>

#include "app/gfx/canvas.h"
#include "app/resource_bundle_test_util.h"
#include "app/themed_images.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/config_parser.h"
#include "layout/group_view.h"
#include "layout/long_press_button.h"
#include "layout/progress_view.h"
#include "layout/rich_label.h"
#include "layout/selectable_list_view.h"
#include "layout/slider_view.h"
#include "layout/tab_bar.h"
#include "layout/text_view.h"

namespace layout {
namespace {

// Images named "has_*" exist.
SkBitmap* HasImages(const std::u16string& name) {
  // One shared 6 by 4 bitmap is made on the first request and returned for every "has_" name.
  // Tests check a width of 6 to tell that an image was found.
  static SkBitmap image;
  // A name shorter than four units compares unequal here, so it gets null like any other name.
  if (name.compare(0, 4, u"has_") != 0) return nullptr;
  if (image.empty()) {
    image.setConfig(SkBitmap::kARGB_8888_Config, 6, 4);
    image.allocPixels();
    image.eraseColor(0xFF336699);
  }
  return &image;
}

// Implements every listener and delegate interface the elements take, so one object can fill each
// parser slot. OnValueChanged records slider values, and BeginLoad accepts only the name "filled".
class WidgetsTestScreen : public views::View,
               public views::ButtonListener,
               public SliderListener,
               public GroupViewDelegate,
               public TabBarDelegate {
 public:
  void OnTabSelected(TabBar* /*bar*/, const TabItem& /*item*/) override {}
  void ButtonPressed(views::Button* /*sender*/, const views::Event& /*event*/) override {}
  void OnValueChanged(double value) override { values.push_back(value); }
  bool BeginLoad(const char16_t* name) override { return std::u16string(name) == u"filled"; }
  void EndLoad() override {}
  // As a group delegate it supplies one group of two cells, each 30 high.
  int GetGroupCount() override { return 1; }
  int GetCellCount(int /*group*/) override { return 2; }
  views::View* GetCellView(int /*group*/, int /*cell*/) override { return new views::View; }
  int GetCellHeight(int /*group*/, int /*cell*/) override { return 30; }
  std::vector<double> values;
};

class WidgetElementsTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureResourceBundleForTesting();
    // The image source is global, so TearDown clears it again and later tests do not see
    // HasImages.
    app::SetThemedImageSource(&HasImages);
  }
  void TearDown() override { app::SetThemedImageSource(nullptr); }
};

TEST_F(WidgetElementsTest, EachElementBuildsItsWidget) {
  WidgetsTestScreen owner;
  ConfigParser parser(&owner);
  parser.slider_listener = &owner;
  // The plain progress view names a missing image through an attribute. The <label/> children of
  // the button and the text view check that such children are not built into those widgets.
  ASSERT_TRUE(parser.Parse(
      u"<root>"
      u"<richlabel id=\"rich\" alignment=\"right\"/>"
      u"<progressview id=\"box\" paint_background=\"true\"><rotation_icon>has_spin"
      u"</rotation_icon></progressview>"
      u"<progressview id=\"plain\" rotation_icon=\"missing\"/>"
      u"<longpressbutton id=\"talk\"><icon>has_mic</icon><label/></longpressbutton>"
      u"<sliderview id=\"zoom\"/>"
      u"<textview id=\"notes\"><label/></textview>"
      u"</root>"));
  EXPECT_NE(nullptr, dynamic_cast<RichLabel*>(parser.GetViewById("rich")));
  auto* box = dynamic_cast<ProgressView*>(parser.GetViewById("box"));
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->paint_background);
  // Width 6 shows the rotation_icon child text "has_spin" was found through HasImages.
  EXPECT_EQ(6, box->rotation_icon.width());
  auto* plain = dynamic_cast<ProgressView*>(parser.GetViewById("plain"));
  ASSERT_NE(nullptr, plain);
  EXPECT_FALSE(plain->paint_background);
  // The attribute name "missing" has no image, so the icon stays empty and no error is raised.
  EXPECT_TRUE(plain->rotation_icon.empty());
  auto* talk = dynamic_cast<LongPressButton*>(parser.GetViewById("talk"));
  ASSERT_NE(nullptr, talk);
  EXPECT_EQ(u"talk", talk->GetStringId());
  EXPECT_EQ(0, talk->GetChildViewCount());
  auto* notes = dynamic_cast<TextView*>(parser.GetViewById("notes"));
  ASSERT_NE(nullptr, notes);
  EXPECT_EQ(nullptr, notes->styled_text());
  EXPECT_EQ(0, notes->GetChildViewCount());

  // The slider reports to the record's listener.
  auto* zoom = dynamic_cast<SliderView*>(parser.GetViewById("zoom"));
  ASSERT_NE(nullptr, zoom);
  zoom->SetBounds(0, 0, 110, 20);
  ASSERT_TRUE(zoom->SetRange(0, 10, 1, 0, 20));
  gfx::Canvas canvas(110, 20, true);
  zoom->Paint(&canvas);
  views::MouseEvent press(views::Event::ET_MOUSE_PRESSED, 5, 5, views::Event::EF_LEFT_BUTTON_DOWN);
  ASSERT_TRUE(zoom->OnMousePressed(press));
  views::MouseEvent drag(views::Event::ET_MOUSE_DRAGGED, 25, 5, views::Event::EF_LEFT_BUTTON_DOWN);
  zoom->OnMouseDragged(drag);
  // One recorded value shows that the drag reached owner through parser.slider_listener.
  EXPECT_EQ(std::vector<double>{2}, owner.values);
}

TEST_F(WidgetElementsTest, GroupViewsTakeCellsFromTheLayoutAndTheDelegate) {
  struct Case {
    const char* what;
    bool delegate;
    const char16_t* id;
    int children;
    // Without a delegate, a, b and c make three cells in two groups; <item/> is not a group, and
    // <nothing/> builds no view. When BeginLoad accepts "filled", the delegate's two cells come
    // first as one more group. A refused name behaves as if there were no delegate.
    int groups;
  } cases[] = {
      {"layout cells only", false, u"filled", 3, 2},
      {"the delegate's group first, then the layout's", true, u"filled", 5, 3},
      {"a delegate that refuses the name", true, u"other", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WidgetsTestScreen owner;
    ConfigParser parser(&owner);
    if (c.delegate) parser.group_view_delegate = &owner;
    ASSERT_TRUE(parser.Parse(
        u"<root><groupview id=\"" + std::u16string(c.id) +
        u"\"><group><label id=\"a\" cell_height=\"44\"/><textfield id=\"b\"/></group>"
        u"<item/><group><button id=\"c\" visible=\"false\"/><nothing/></group></groupview></root>"));
    auto* view = dynamic_cast<GroupView*>(parser.GetViewById(WideToUTF8(c.id)));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(c.children, view->GetChildViewCount());
    EXPECT_EQ(c.groups, view->group_count());
    // visible="false" reaches the cell through ApplyCommonAttributes.
    EXPECT_FALSE(parser.GetViewById("c")->IsVisible());
    // Heights: 44 from the attribute, 50 by default; c is hidden.
    int delegate_cells = c.children - 3;
    // Without the delegate this is 2 + 45 + 51 + 0 + 20 = 118. With it, two delegate cells and
    // three groups give 2 + 45 + 51 + 62 + 40 = 200.
    EXPECT_EQ(2 + 45 + 51 + delegate_cells * 31 + 20 * (c.groups - 1),
              view->GetPreferredSize().height());
  }
}

TEST_F(WidgetElementsTest, TabBarsTakeTheirItemsFontAndDelegate) {
  WidgetsTestScreen owner;
  ConfigParser parser(&owner);
  parser.tab_bar_delegate = &owner;
  // The <label/> between items is neither an item nor built, so the bar ends with two items and no
  // child views. sel_icon names a missing image.
  ASSERT_TRUE(parser.Parse(
      u"<root><tabbar id=\"tabs\" font_size=\"40\">"
      u"<item id=\"msg\"><text>消息</text><icon>has_msg</icon><sel_icon>missing</sel_icon>"
      u"<sel_bg>has_bg</sel_bg></item><label/><item><text>me</text></item></tabbar>"
      u"<selectablelistview id=\"one\" single=\"true\"/><selectablelistview id=\"many\"/>"
      u"</root>"));
  auto* bar = dynamic_cast<TabBar*>(parser.GetViewById("tabs"));
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(2u, bar->items().size());
  const TabItem& msg = bar->items()[0];
  EXPECT_EQ(u"msg", msg.id);
  EXPECT_EQ(u"消息", msg.text);
  EXPECT_FALSE(msg.icon.empty());
  EXPECT_TRUE(msg.selected_icon.empty());
  EXPECT_FALSE(msg.selected_background.empty());
  EXPECT_EQ(u"", bar->items()[1].id);
  // font_size 40 gives the tab text a greater height than the default font.
  EXPECT_GT(msg.text_height, gfx::Font().GetHeight());
  EXPECT_EQ(0, bar->GetChildViewCount());

  // Single choice only with "true".
  struct Case {
    const char* id;
    std::vector<int> chosen;
  } cases[] = {{"one", {1}}, {"many", {0, 1}}};
  for (const Case& c : cases) {
    auto* list = dynamic_cast<SelectableListView*>(parser.GetViewById(c.id));
    ASSERT_NE(nullptr, list);
    list->AddItem(u"a", true);
    list->AddItem(u"b", false);
    // Two rows high, so both items lie inside the painted list.
    list->SetBounds(0, 0, 240, 2 * list->row_height());
    gfx::Canvas canvas(240, 2 * list->row_height(), true);
    list->Paint(&canvas);
    views::KeyEvent down(views::Event::ET_KEY_PRESSED, 0x28, 0, 1, 0);
    list->OnKeyPressed(down);
    list->OnKeyPressed(down);
    list->OnKeyReleased(views::KeyEvent(views::Event::ET_KEY_RELEASED, 0x0D, 0, 1, 0));
    std::vector<int> chosen;
    for (size_t i = 0; i < list->items().size(); ++i) {
      if (list->items()[i].selected) chosen.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(c.chosen, chosen) << c.id;
  }
}

}  // namespace
}  // namespace layout
