#include "layout/config_parser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/utf_string_conversions.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_path.h"
#include "layout/custom_element.h"
#include "layout/layout_data.h"
#include "layout/themed_image.h"
#include "platform/kernel/debug_output.h"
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
  FakeTheme() {
    instance_ = this;
    SetThemedImageSource(&FakeTheme::Lookup);
  }
  ~FakeTheme() {
    SetThemedImageSource(nullptr);
    instance_ = nullptr;
  }
  std::vector<std::string> asked;

 private:
  static SkBitmap* Lookup(const std::u16string& name) {
    std::string narrow = WideToUTF8(name);
    instance_->asked.push_back(narrow);
    if (narrow.compare(0, 4, "has_") != 0) return nullptr;
    SkBitmap& image = instance_->images_[narrow];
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
  void ButtonPressed(views::Button* sender, const views::Event& /*event*/) override {
    pressed.push_back(WideToUTF8(sender->GetStringId()));
  }
  std::vector<std::string> pressed;
};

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

TEST_F(ConfigParserTest, TheRootDescribesTheOwnerWhateverItsName) {
  Screen owner;
  ConfigParser parser(&owner);
  ASSERT_TRUE(parser.Parse(
      u"<page layout=\"relative\" background=\"#7f7f7f7f\" id=\"me\">"
      u"<label id=\"l\"/><unknown><label/></unknown><bound>1,2,3,4</bound><id>x</id>"
      u"<border><top color=\"#ff0000\"/></border><view/></page>"));
  EXPECT_NE(nullptr, dynamic_cast<RelativeLayout*>(owner.GetLayoutManager()));
  ASSERT_NE(nullptr, owner.GetBackground());
  EXPECT_EQ(0x7F7F7F7Fu, owner.GetBackground()->get_color());
  // The id child element wins over the id attribute.
  EXPECT_EQ(&owner, parser.GetViewById("x"));
  EXPECT_EQ(nullptr, parser.GetViewById("me"));
  // Unknown elements and the property names make no view.
  ASSERT_EQ(2, owner.GetChildViewCount());
  EXPECT_STREQ(views::Label::kViewClassName, owner.GetChildViewAt(0)->GetClassName());
  EXPECT_EQ(parser.GetViewById("l"), owner.GetChildViewAt(0));
}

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
  EXPECT_FALSE(parser.GetViewById("odd")->IsVisible());
  EXPECT_EQ(gfx::Rect(), parser.GetViewById("odd")->GetBounds());
  // The child element wins over the attribute.
  EXPECT_EQ(nullptr, parser.GetViewById("plain"));
  ASSERT_NE(nullptr, parser.GetViewById("renamed"));
  EXPECT_FALSE(parser.GetViewById("renamed")->IsVisible());
  EXPECT_STREQ(views::Label::kViewClassName, parser.GetViewById("dup")->GetClassName());
  gfx::Insets insets;
  parser.GetViewById("sided")->GetBorder()->GetInsets(&insets);
  EXPECT_EQ(1, insets.top());
  EXPECT_EQ(0, insets.left());
  EXPECT_EQ(0, insets.bottom());
  EXPECT_EQ(1, insets.right());
  ASSERT_NE(nullptr, parser.GetViewById("round")->GetBorder());
  SkPath clip;
  parser.GetViewById("round")->SetBounds(0, 0, 40, 40);
  parser.GetViewById("round")->GetClipPath(&clip);
  EXPECT_FALSE(clip.isEmpty());
}

}  // namespace
}  // namespace layout
