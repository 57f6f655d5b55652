/*
 * Unit tests for ConfigParser, which turns an XML layout string into views under an owner view,
 * applying attributes, child property elements, layouts, borders and themed images. Each test
 * builds a fresh owner and parser, calls Parse once, then inspects the owner's children,
 * backgrounds, borders, layout managers and per-child layout records, finding views through
 * GetViewById. FakeTheme and LogCapture replace the process-wide themed-image source and
 * debug-output sink for their lifetime and record what the parser asks for or logs. Screen is an
 * owner that is also a button listener, so button wiring can be seen. A child-process entry is run
 * under two screen sizes to check which values scale with the screen.
 */
#include "layout/config_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "app/themed_images.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_path.h"
#include "layout/custom_element.h"
#include "layout/layout_data.h"
#include "platform/kernel/debug_output.h"
#include "testing/child_process.h"
#include "views/screen_metrics.h"
#include "views/background.h"
#include "views/border.h"
#include "views/controls/button/double_text_button.h"
#include "views/controls/button/halo_button.h"
#include "views/controls/button/image_button.h"
#include "views/controls/button/text_button.h"
#include "views/controls/image_view.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"
#include "views/grid_layout.h"
#include "views/fill_layout.h"
#include "views/insets.h"
#include "layout/vertical_layout.h"
#include "layout/relative_layout.h"
#include "layout/horizontal_layout.h"

namespace layout {
namespace {

// A theme whose every image named "has_*" exists; it records each name asked.
class FakeTheme {
 public:
  // The instance is stored before the source is installed because the static Lookup reaches the
  // recorded names only through instance_, so only one FakeTheme may exist at a time.
  FakeTheme() {
    instance_ = this;
    app::SetThemedImageSource(&FakeTheme::Lookup);
  }
  // The source is removed before instance_ is cleared, so no lookup can run against a null
  // instance.
  ~FakeTheme() {
    app::SetThemedImageSource(nullptr);
    instance_ = nullptr;
  }
  // Every requested name in request order, misses and repeats included; tests compare both its
  // length and individual positions.
  std::vector<std::string> asked;

 private:
  // Records the name, then returns null unless it starts with "has_". Otherwise it returns a 4x4
  // opaque bitmap kept in images_, made once per name. For example, "has_pic" gives a 4-pixel-wide
  // image, which is why a later test expects width 4. "missing" returns null but is still
  // recorded. Pointers into the std::map stay valid as more names are added.
  static SkBitmap* Lookup(const std::u16string& name) {
    std::string narrow = WideToUTF8(name);
    instance_->asked.push_back(narrow);
    // compare clips the length for names shorter than four characters, so such names simply miss.
    if (narrow.compare(0, 4, "has_") != 0) return nullptr;
    SkBitmap& image = instance_->images_[narrow];
    // The bitmap is built only on the first request for a name, so repeated requests return the
    // same pixels.
    if (image.empty()) {
      image.setConfig(SkBitmap::kARGB_8888_Config, 4, 4);
      image.allocPixels();
      image.eraseColor(0xFF102030);
    }
    return &image;
  }
  static FakeTheme* instance_;
  std::map<std::string, SkBitmap> images_;
};
FakeTheme* FakeTheme::instance_ = nullptr;

// An owner that hears its buttons, as screens do.
class Screen : public views::View, public views::ButtonListener {
 public:
  // Stores the sender's string id, so tests can check both which buttons report to the owner and
  // in what order; a button without an id records "".
  void ButtonPressed(views::Button* sender, const views::Event& /*event*/) override {
    pressed.push_back(WideToUTF8(sender->GetStringId()));
  }
  std::vector<std::string> pressed;
};

// Collects every debug-output line while alive; tests assert exact line counts, so any extra
// logging by the parser fails them.
class LogCapture {
 public:
  LogCapture() {
    platform::SetDebugOutputSink([this](const std::u16string& text) { lines.push_back(WideToUTF8(text)); });
  }
  ~LogCapture() { platform::SetDebugOutputSink(nullptr); }
  std::vector<std::string> lines;
};

class ConfigParserTest : public testing::Test {
 protected:
  void SetUp() override { EnsureResourceBundleForTesting(); }
};

// Each input must fail, and must leave no child, no background and no registered id. This holds
// even for the first input, whose root declares a background before the mismatched tag. Exactly
// one log line is expected.
TEST_F(ConfigParserTest, MalformedXmlBuildsNothingAndLogsTheError) {
  const char16_t* bad[] = {
      u"<root background=\"#ff0000\"><view></root>",
      u"<root><label id=\"a\"/>",
      u"",
      u"just text",
      u"<root><view></label></root>",
  };
  for (const char16_t* text : bad) {
    SCOPED_TRACE(WideToUTF8(text));
    // A new owner, log and parser per input, so one case cannot leak children or ids into the
    // next.
    Screen owner;
    LogCapture log;
    ConfigParser parser(&owner);
    EXPECT_FALSE(parser.Parse(text));
    EXPECT_EQ(0, owner.GetChildViewCount());
    EXPECT_EQ(nullptr, owner.GetBackground());
    EXPECT_EQ(nullptr, parser.GetViewById("a"));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_NE(std::string::npos, log.lines[0].find("parse xml fail error:"));
  }
}

// The root element's own name is not checked: a "page" root still styles the owner.
TEST_F(ConfigParserTest, TheRootDescribesTheOwnerWhateverItsName) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<page layout=\"relative\" background=\"#7f7f7f7f\" id=\"me\">"
      u"<label id=\"l\"/><unknown><label/></unknown><bound>1,2,3,4</bound><id>x</id>"
      u"<border><top color=\"#ff0000\"/></border><view/></page>"));
  EXPECT_NE(nullptr, dynamic_cast<RelativeLayout*>(owner.GetLayoutManager()));
  ASSERT_NE(nullptr, owner.GetBackground());
  // Eight hex digits keep their alpha (0x7F here); six-digit colours elsewhere come out with alpha
  // 0xFF.
  EXPECT_EQ(0x7F7F7F7Fu, owner.GetBackground()->get_color());
  // The id child element wins over the id attribute.
  EXPECT_EQ(&owner, parser.GetViewById("x"));
  // The id attribute is not registered once an id child element replaces it.
  EXPECT_EQ(nullptr, parser.GetViewById("me"));
  // Unknown elements and the property names make no view.
  ASSERT_EQ(2, owner.GetChildViewCount());
  EXPECT_STREQ(views::Label::kViewClassName, owner.GetChildViewAt(0)->GetClassName());
  EXPECT_EQ(parser.GetViewById("l"), owner.GetChildViewAt(0));
}

// Attributes and property child elements shared by every view kind, including malformed values and
// duplicate ids.
TEST_F(ConfigParserTest, CommonAttributesApplyToEveryView) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root>"
      u"<view id=\"shown\" visible=\"true\" bound=\"5,6,70,80\" background=\"#00ff00\"/>"
      u"<view id=\"hidden\" visible=\"false\"><bound>1,2,3,4</bound></view>"
      u"<view id=\"odd\" visible=\"yes\" bound=\"1,2\"/>"
      u"<view id=\"plain\"><visible>false</visible><id>renamed</id></view>"
      u"<view id=\"dup\"/><label id=\"dup\"/>"
      u"<view id=\"sided\"><border><top color=\"#ff0000\"/><right color=\"#0000ff\"/>"
      u"<middle color=\"#00ff00\"/></border></view>"
      u"<view id=\"round\"><border><left color=\"#ff0000\"/><corner_radius/></border></view>"
      u"</root>"));
  views::View* shown = parser.GetViewById("shown");
  ASSERT_NE(nullptr, shown);
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_EQ(gfx::Rect(5, 6, 70, 80), shown->GetBounds());
  EXPECT_EQ(0xFF00FF00u, shown->GetBackground()->get_color());
  EXPECT_FALSE(parser.GetViewById("hidden")->IsVisible());
  EXPECT_EQ(gfx::Rect(1, 2, 3, 4), parser.GetViewById("hidden")->GetBounds());
  // Only the literal "true" makes a view visible, so "yes" hides it. A two-number bound leaves the
  // bounds empty instead of partly set.
  EXPECT_FALSE(parser.GetViewById("odd")->IsVisible());
  EXPECT_EQ(gfx::Rect(), parser.GetViewById("odd")->GetBounds());
  // The child element wins over the attribute.
  EXPECT_EQ(nullptr, parser.GetViewById("plain"));
  ASSERT_NE(nullptr, parser.GetViewById("renamed"));
  EXPECT_FALSE(parser.GetViewById("renamed")->IsVisible());
  // When two views share an id, the later one owns the lookup.
  EXPECT_STREQ(views::Label::kViewClassName, parser.GetViewById("dup")->GetClassName());
  gfx::Insets insets;
  // Each named side adds a one-pixel inset; the unknown "middle" side adds none.
  parser.GetViewById("sided")->GetBorder()->GetInsets(&insets);
  EXPECT_EQ(1, insets.top());
  EXPECT_EQ(0, insets.left());
  EXPECT_EQ(0, insets.bottom());
  EXPECT_EQ(1, insets.right());
  ASSERT_NE(nullptr, parser.GetViewById("round")->GetBorder());
  SkPath clip;
  // The clip path is read only after the view has a 40x40 size; it must not be empty when the
  // border has a corner_radius element.
  parser.GetViewById("round")->SetBounds(0, 0, 40, 40);
  parser.GetViewById("round")->GetClipPath(&clip);
  EXPECT_FALSE(clip.isEmpty());
}

// The record a child gets depends only on its container's layout name. Vertical, horizontal_grid
// and relative give their own record types. Horizontal, fill, grid_layout, unknown or missing
// layouts give none.
TEST_F(ConfigParserTest, ChildrenGetTheLayoutRecordTheirContainerReads) {
  const char16_t kChild[] =
      u"<view id=\"c\" layout_width=\"fill_parent\" layout_height=\"dependon_width\""
      u" min_height=\"fill_parent\" layout_weight=\"2.5\" layout_alignment=\"left\""
      u" pad_left=\"3\" pad_right=\"4\" pad_top=\"5\" pad_bottom=\"6\""
      u" center_vertical=\"true\" align_parent_right=\"true\"/>";
  struct Case {
    const char16_t* container;
    // Names the expected record type; the empty string means the child must have no record.
    const char* record;  // "" for none
  } cases[] = {
      {u"<view layout=\"vertical\">", "vertical"},
      {u"<view layout=\"horizontal_grid\">", "grid"},
      {u"<view layout=\"relative\">", "relative"},
      {u"<view layout=\"horizontal\">", ""},
      {u"<view layout=\"fill\">", ""},
      {u"<view layout=\"grid_layout\" column=\"2\">", ""},
      {u"<view layout=\"sideways\">", ""},
      {u"<view>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Screen owner;
    ConfigParser parser(&owner);
    // The container literal is left open and closed here by "</view>", after the child.
    ASSERT_TRUE(parser.Parse(u"<root>" + std::u16string(c.container) + kChild + u"</view></root>"));
    views::View* child = parser.GetViewById("c");
    ASSERT_NE(nullptr, child);
    const views::LayoutData* data = child->GetLayoutData();
    if (!*c.record) {
      EXPECT_EQ(nullptr, data);
      continue;
    }
    const auto* base = dynamic_cast<const LayoutData*>(data);
    ASSERT_NE(nullptr, base);
    // The shared base fields map keywords to constants: fill_parent and dependon_width, with
    // fill_parent also accepted for min_height.
    EXPECT_EQ(LayoutData::kFillParent, base->width);
    EXPECT_EQ(LayoutData::kDependOnWidth, base->height);
    EXPECT_EQ(LayoutData::kFillParent, base->min_height);
    EXPECT_EQ(3, base->pad_left);
    EXPECT_EQ(4, base->pad_right);
    EXPECT_EQ(5, base->pad_top);
    EXPECT_EQ(6, base->pad_bottom);
    if (std::string(c.record) == "vertical") {
      const auto* vertical = dynamic_cast<const VerticalLayoutData*>(data);
      ASSERT_NE(nullptr, vertical);
      EXPECT_EQ(2.5f, vertical->weight);
      EXPECT_EQ(VerticalLayoutData::kLeft, vertical->alignment);
    } else if (std::string(c.record) == "grid") {
      const auto* grid = dynamic_cast<const GridLayoutData*>(data);
      ASSERT_NE(nullptr, grid);
      EXPECT_EQ(2.5f, grid->weight);
    } else {
      const auto* relative = dynamic_cast<const RelativeLayoutData*>(data);
      ASSERT_NE(nullptr, relative);
      // Only the flags present in the attributes become true; absent relative flags stay false.
      EXPECT_TRUE(relative->center_vertical);
      EXPECT_TRUE(relative->align_parent_right);
      EXPECT_FALSE(relative->align_parent_left);
      EXPECT_FALSE(relative->center_horizontal);
    }
  }
}

// Vertical records default to centred alignment, zero weight, wrapped height and zero minimum
// height. An unrecognised alignment such as "sideways" also falls back to centre. A numeric width
// such as 70 is kept as given.
TEST_F(ConfigParserTest, VerticalRecordsDefaultToWrappedAndCentred) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root layout=\"vertical\"><view id=\"a\"/>"
      u"<view id=\"b\" layout_width=\"70\" layout_height=\"wrap_content\""
      u" layout_alignment=\"sideways\"/></root>"));
  for (const char* id : {"a", "b"}) {
    const auto* data = dynamic_cast<const VerticalLayoutData*>(parser.GetViewById(id)->GetLayoutData());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(VerticalLayoutData::kCenter, data->alignment);
    EXPECT_EQ(0.0f, data->weight);
    EXPECT_EQ(LayoutData::kWrapContent, data->height);
    EXPECT_EQ(0, data->min_height);
  }
  EXPECT_EQ(70, dynamic_cast<const LayoutData*>(parser.GetViewById("b")->GetLayoutData())->width);
}

// The four button element kinds take their string id from the attribute or the id element, and all
// report clicks to the owner.
TEST_F(ConfigParserTest, ButtonsCarryTheirIdsAndReportToTheOwner) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root><button id=\"send\"><text>发送</text><view id=\"inner\"/></button>"
      u"<imagebutton><id>back</id></imagebutton>"
      u"<doubletextbutton id=\"card\"><mastertext>张三</mastertext></doubletextbutton>"
      u"<halobutton id=\"call\"/><button/></root>"));
  ASSERT_EQ(5, owner.GetChildViewCount());
  const char* expected[] = {"send", "back", "card", "call", ""};
  // A mouse-release click per button; the owner's record must then match the child order exactly.
  for (int i = 0; i < 5; ++i) {
    auto* button = dynamic_cast<views::Button*>(owner.GetChildViewAt(i));
    ASSERT_NE(nullptr, button) << i;
    EXPECT_EQ(expected[i], WideToUTF8(button->GetStringId()));
    button->NotifyClick(views::Event(views::Event::ET_MOUSE_RELEASED, 0));
  }
  EXPECT_EQ(std::vector<std::string>({"send", "back", "card", "call", ""}), owner.pressed);
  auto* send = static_cast<views::TextButton*>(owner.GetChildViewAt(0));
  EXPECT_EQ(u"发送", send->text());
  // A button's children are built (plain, without layout records).
  ASSERT_EQ(1, send->GetChildViewCount());
  EXPECT_EQ(parser.GetViewById("inner"), send->GetChildViewAt(0));
  EXPECT_EQ(nullptr, send->GetChildViewAt(0)->GetLayoutData());
}

// The owner here is a plain View, so the parser finds no listener and buttons get none.
TEST_F(ConfigParserTest, AnOwnerThatIsNoListenerLeavesButtonsWithoutOne) {
  views::View owner;
  ConfigParser parser(&owner);
  EXPECT_EQ(nullptr, parser.button_listener);
  ASSERT_TRUE(parser.Parse(u"<root><button id=\"b\"/></root>"));
  // Only expected to return: with no listener, nothing records the click.
  static_cast<views::Button*>(parser.GetViewById("b"))
      ->NotifyClick(views::Event(views::Event::ET_MOUSE_RELEASED, 0));
}

// A nine-part border is built only when both normal_folder and pushed_folder are given, on a
// button or a double-text button. With only one folder, no image is requested at all.
TEST_F(ConfigParserTest, NinePartBordersNeedBothFolders) {
  struct Case {
    const char16_t* layout;
    size_t images_asked;
  } cases[] = {
      {u"<root><button><normal_folder>has_n</normal_folder>"
       u"<pushed_folder>has_p</pushed_folder></button></root>", 18},
      {u"<root><button><normal_folder>has_n</normal_folder></button></root>", 0},
      {u"<root><doubletextbutton><pushed_folder>has_p</pushed_folder></doubletextbutton></root>", 0},
      {u"<root><doubletextbutton><normal_folder>has_n</normal_folder>"
       u"<pushed_folder>has_p</pushed_folder></doubletextbutton></root>", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.layout));
    FakeTheme theme;
    Screen owner;
    ConfigParser parser(&owner);
    ASSERT_TRUE(parser.Parse(c.layout));
    // Eighteen lookups means nine pieces per state, requested in pairs: the normal piece, then the
    // pushed piece with the "_click" suffix.
    EXPECT_EQ(c.images_asked, theme.asked.size());
    if (c.images_asked == 18) {
      EXPECT_EQ("has_n_top_left", theme.asked[0]);
      EXPECT_EQ("has_p_top_left_click", theme.asked[1]);
      EXPECT_EQ("has_n_bottom_right", theme.asked[16]);
      EXPECT_EQ("has_p_bottom_right_click", theme.asked[17]);
      gfx::Insets insets;
      owner.GetChildViewAt(0)->GetBorder()->GetInsets(&insets);
      EXPECT_EQ(gfx::Insets(5, 6, 5, 6), insets);
    }
  }
}

// Themed backgrounds, label styling and image views, with every theme request checked in order.
TEST_F(ConfigParserTest, ThemedImagesAndColoursFillTheWidgets) {
  FakeTheme theme;
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root background=\"@has_page\">"
      u"<label id=\"l\" font_color=\"#7f203080\" alignment=\"right\" multiline=\"true\">"
      u"<text>hi</text></label>"
      u"<label id=\"plain\" font_color=\"#203080\" alignment=\"middle\"/>"
      u"<imageview id=\"i\" image_width=\"30\" image_height=\"20\""
      u" horizontal_alignment=\"fill\" vertical_alignment=\"center\"><image>has_pic</image></imageview>"
      u"<imageview id=\"half\" image_width=\"30\"><image>missing</image></imageview>"
      u"<view id=\"v\" background=\"@missing\"/><view id=\"w\" background=\"red\"/>"
      u"</root>"));
  EXPECT_NE(nullptr, owner.GetBackground());
  auto* label = static_cast<views::Label*>(parser.GetViewById("l"));
  // The label colour comes out opaque even though "#7f203080" gives alpha 0x7F, and matches the
  // six-digit colour below.
  EXPECT_EQ(0xFF203080u, label->GetColor());
  EXPECT_EQ(views::Label::ALIGN_RIGHT, label->GetHorizontalAlignment());
  EXPECT_TRUE(label->IsMultiLine());
  EXPECT_EQ(u"hi", label->GetText());
  auto* plain = static_cast<views::Label*>(parser.GetViewById("plain"));
  EXPECT_EQ(0xFF203080u, plain->GetColor());
  // "middle" gives centred text.
  EXPECT_EQ(views::Label::ALIGN_CENTER, plain->GetHorizontalAlignment());
  auto* image = static_cast<views::ImageView*>(parser.GetViewById("i"));
  EXPECT_EQ(4, image->GetImage().width());
  gfx::Size size;
  ASSERT_TRUE(image->GetImageSize(&size));
  // The requested 30x20 size replaces the 4x4 bitmap's own size.
  EXPECT_EQ(gfx::Size(30, 20), size);
  EXPECT_EQ(views::ImageView::FILL, image->GetHorizontalAlignment());
  EXPECT_EQ(views::ImageView::CENTER, image->GetVerticalAlignment());
  auto* half = static_cast<views::ImageView*>(parser.GetViewById("half"));
  EXPECT_TRUE(half->GetImage().empty());
  // With only a width and a theme miss, the image view has no image and reports no size.
  EXPECT_FALSE(half->GetImageSize(&size));
  EXPECT_EQ(nullptr, parser.GetViewById("v")->GetBackground());
  // A background not starting with "#" or "@", such as "red", yields no background and no theme
  // lookup.
  EXPECT_EQ(nullptr, parser.GetViewById("w")->GetBackground());
  // One request per "@" reference or image element, in document order; the two misses are the
  // image view's image and the view's background.
  EXPECT_EQ(std::vector<std::string>({"has_page", "has_pic", "missing", "missing"}), theme.asked);
}

// Textfield style flags are combined with OR, and only "true" counts. So "yes" sets no password
// style, and "no" leaves the tip shown.
TEST_F(ConfigParserTest, TextfieldsTakeTheirStyleAndLimits) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root><textfield id=\"pin\" number=\"true\" password=\"true\" max_count=\"6\""
      u" display_tip=\"false\" tip=\"PIN\"/>"
      u"<textfield id=\"note\" multiline=\"true\" password=\"yes\" display_tip=\"no\">"
      u"<tip>备注</tip></textfield></root>"));
  auto* pin = static_cast<views::Textfield*>(parser.GetViewById("pin"));
  EXPECT_EQ(views::Textfield::STYLE_NUMBER | views::Textfield::STYLE_PASSWORD, pin->style());
  EXPECT_EQ(6, pin->max_count());
  EXPECT_FALSE(pin->display_tip());
  auto* note = static_cast<views::Textfield*>(parser.GetViewById("note"));
  EXPECT_EQ(views::Textfield::STYLE_MULTILINE, note->style());
  EXPECT_TRUE(note->display_tip());
  EXPECT_EQ(u"备注", note->display_label()->GetText());
}

// A grid_layout with no column count, or with zero, gets no layout manager and logs one line. Its
// children are still added, without records even when they ask for a weight.
TEST_F(ConfigParserTest, GridLayoutWithoutColumnsAppendsItsChildrenAndSaysSo) {
  for (const char16_t* container : {u"<view id=\"g\" layout=\"grid_layout\">",
                                    u"<view id=\"g\" layout=\"grid_layout\" column=\"0\">"}) {
    Screen owner;
    LogCapture log;
    ConfigParser parser(&owner);
    ASSERT_TRUE(parser.Parse(u"<root>" + std::u16string(container) +
                             u"<view/><view layout_weight=\"1\"/></view></root>"));
    views::View* grid = parser.GetViewById("g");
    EXPECT_EQ(nullptr, grid->GetLayoutManager());
    ASSERT_EQ(2, grid->GetChildViewCount());
    EXPECT_EQ(nullptr, grid->GetChildViewAt(1)->GetLayoutData());
    ASSERT_EQ(1u, log.lines.size());
    // Sizing the grid with no manager must still run.
    grid->SetBounds(0, 0, 100, 100);
  }
}

// With column=3, seven 10x10 cells make rows of 3, 3 and 1. The preferred height is 3×10 + 2×5 =
// 40, and the rows start at y 0, 15 and 30.
TEST_F(ConfigParserTest, ColumnGridsStartARowEveryColumnCount) {
  Screen owner;
  ConfigParser parser(&owner);
  std::u16string layout = u"<root><view id=\"g\" layout=\"grid_layout\" column=\"3\" row_pad=\"5\">";
  for (int i = 0; i < 7; ++i) layout += u"<imageview image_width=\"10\" image_height=\"10\"/>";
  ASSERT_TRUE(parser.Parse(layout + u"</view></root>"));
  views::View* grid = parser.GetViewById("g");
  ASSERT_NE(nullptr, dynamic_cast<views::GridLayout*>(grid->GetLayoutManager()));
  ASSERT_EQ(7, grid->GetChildViewCount());
  // Rows of 3, 3 and 1, a 5-pixel spacer after the first two only.
  EXPECT_EQ(gfx::Size(30, 40), grid->GetPreferredSize());
  grid->SetBounds(0, 0, 30, 40);
  const int ys[] = {0, 0, 0, 15, 15, 15, 30};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ys[i], grid->GetChildViewAt(i)->y()) << i;
}

// Each child of a horizontal grid gets its own column. a sits at x 5 after its left pad. b fills
// the rest of the width: 100 − 5 − 30 − 5 = 60, starting at x 35.
TEST_F(ConfigParserTest, HorizontalGridChildrenGetColumnsOfTheirOwn) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root><view id=\"row\" layout=\"horizontal_grid\">"
      u"<view id=\"a\" layout_width=\"30\" pad_left=\"5\"/>"
      u"<view id=\"b\" layout_width=\"fill_parent\" layout_weight=\"1\" pad_right=\"5\"/>"
      u"</view></root>"));
  views::View* row = parser.GetViewById("row");
  row->SetBounds(0, 0, 100, 20);
  EXPECT_EQ(gfx::Rect(5, 0, 30, 20), parser.GetViewById("a")->GetBounds());
  EXPECT_EQ(gfx::Rect(35, 0, 60, 20), parser.GetViewById("b")->GetBounds());
}

// argv[1]: the factor layout sizes are expected to be scaled by (1 or 2).
WUZO_CHILD_MAIN(scaled_layout) {
  // Returns 0 on success and a distinct code per failed check, so the parent's expected-zero
  // assertion shows which check failed. f is the scale the parent expects for this screen.
  if (argc != 2) return 2;
  const int f = std::atoi(argv[1]);
  // Runs before parsing, so this process's own screen setting is in place when sizes are read.
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  Screen owner;
  ConfigParser parser(&owner);
  if (!parser.Parse(
          u"<root><view layout=\"vertical\">"
          u"<view id=\"c\" bound=\"1,2,3,4\" layout_width=\"10\" layout_height=\"11\""
          u" min_height=\"12\" pad_left=\"1\" pad_right=\"2\" pad_top=\"3\" pad_bottom=\"4\"/>"
          u"</view>"
          u"<imageview id=\"i\" image_width=\"20\" image_height=\"21\"/>"
          u"<textfield id=\"t\" max_count=\"30\"/><label id=\"l\" font_size=\"40\"/>"
          u"<view id=\"g\" layout=\"grid_layout\" column=\"2\" column_pad=\"5\" row_pad=\"6\">"
          u"<imageview image_width=\"10\" image_height=\"10\"/>"
          u"<imageview image_width=\"10\" image_height=\"10\"/></view></root>")) {
    return 3;
  }
  views::View* c = parser.GetViewById("c");
  // Bounds are taken as written and are not scaled.
  if (c->GetBounds() != gfx::Rect(1, 2, 3, 4)) return 4;  // pixels as written
  const auto* data = static_cast<const LayoutData*>(c->GetLayoutData());
  // Layout sizes and pads are multiplied by the factor: with f = 2, a layout_width of 10 becomes
  // 20.
  if (data->width != 10 * f || data->height != 11 * f || data->min_height != 12 * f) return 5;
  if (data->pad_left != 1 * f || data->pad_right != 2 * f || data->pad_top != 3 * f ||
      data->pad_bottom != 4 * f) {
    return 6;
  }
  gfx::Size size;
  static_cast<views::ImageView*>(parser.GetViewById("i"))->GetImageSize(&size);
  if (size != gfx::Size(20 * f, 21 * f)) return 7;
  // A character count is not a size, so max_count stays 30 on every screen.
  if (static_cast<views::Textfield*>(parser.GetViewById("t"))->max_count() != 30) return 8;
  gfx::Font base;
  // font_size is scaled before the font is derived: at f = 2, 40 becomes 80, and the delta from
  // the base height is used.
  if (static_cast<views::Label*>(parser.GetViewById("l"))->GetFont().GetHeight() !=
      base.DeriveFont(40 * f - base.GetHeight(), 0).GetHeight()) {
    return 9;
  }
  // Three column spacers and two cells across; one row, its spacer row below.
  if (parser.GetViewById("g")->GetPreferredSize() != gfx::Size(35 * f, 16 * f)) return 10;
  return 0;
}

TEST_F(ConfigParserTest, PixelSizesDoubleOnHighResolutionScreensButBoundsAndCountsDoNot) {
  // The smaller screen expects factor 1 and the 480x800 screen factor 2.
  EXPECT_EQ(0, wuzo_testing::RunChild("scaled_layout", {"1"}, {{"WUZO_SCREEN", "240x320"}}));
  EXPECT_EQ(0, wuzo_testing::RunChild("scaled_layout", {"2"}, {{"WUZO_SCREEN", "480x800"}}));
}

// ID 77 lets the test tell that this factory, and not a built-in element, made the view.
views::View* MakeBadge() {
  auto* badge = new views::View;
  badge->SetID(77);
  return badge;
}
views::View* MakeImpostor() { return new views::View; }
// Both registrations happen during static initialisation, before any test parses. The impostor
// uses a name the built-in table already handles.
CustomElement badge_element("Badge", &MakeBadge);
CustomElement label_impostor("label", &MakeImpostor);

// Custom names are matched with case intact, so "badge" builds nothing. Built-in elements are
// matched first, so "label" still makes a real Label. Custom views take the common attributes and
// give their children layout records.
TEST_F(ConfigParserTest, CustomElementsComeAfterTheTable) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root><Badge id=\"b\" layout=\"vertical\"><label id=\"in\"/></Badge>"
      u"<badge/><label id=\"l\"/></root>"));
  ASSERT_EQ(2, owner.GetChildViewCount());
  views::View* badge = parser.GetViewById("b");
  EXPECT_EQ(77, badge->GetID());
  EXPECT_NE(nullptr, dynamic_cast<VerticalLayout*>(badge->GetLayoutManager()));
  EXPECT_NE(nullptr, dynamic_cast<const VerticalLayoutData*>(parser.GetViewById("in")->GetLayoutData()));
  EXPECT_STREQ(views::Label::kViewClassName, parser.GetViewById("l")->GetClassName());
}

TEST_F(ConfigParserTest, FontAttributesMakeTheWidgetsFont) {
  gfx::Font base;
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<root><label id=\"sized\" font_size=\"30\"/><label id=\"bold\" font_weight=\"bold\"/>"
      u"<label id=\"weight\" font_weight=\"light\"/><label id=\"plain\"/></root>"));
  const gfx::Font& sized = static_cast<views::Label*>(parser.GetViewById("sized"))->GetFont();
  // A font_size of 30 is reached by deriving from the base font by the difference from its height.
  EXPECT_EQ(base.DeriveFont(30 - base.GetHeight(), 0).GetHeight(), sized.GetHeight());
  const gfx::Font& bold = static_cast<views::Label*>(parser.GetViewById("bold"))->GetFont();
  EXPECT_EQ(gfx::Font::BOLD, bold.GetStyle() & gfx::Font::BOLD);
  // Any font attribute makes a font, at the base height by default.
  const gfx::Font& weight = static_cast<views::Label*>(parser.GetViewById("weight"))->GetFont();
  EXPECT_EQ(0, weight.GetStyle() & gfx::Font::BOLD);
  EXPECT_EQ(base.GetHeight(), weight.GetHeight());
}

}  // namespace
}  // namespace layout
