/*
 * Tests the static fitting rules of TooltipManager and checks that TooltipManagerWin leaves
 * notifications unhandled. Each test first calls EnsureResourceBundleForTesting.
 */
#include "views/widget/tooltip_manager.h"

#include <gtest/gtest.h>

#include "app/gfx/font.h"
#include "app/resource_bundle_test_util.h"
#include "platform/display/screen.h"
#include "views/widget/test_widget.h"
#include "views/widget/tooltip_manager_win.h"

namespace views {
namespace {

class TooltipManagerTest : public testing::Test {
 protected:
  void SetUp() override { EnsureResourceBundleForTesting(); }
};

TEST_F(TooltipManagerTest, MaxWidthLeavesAMarginOfTheScreen) {
  // This assumes the monitor nearest (10, 10) is as wide as platform::ScreenWidth reports.
  EXPECT_EQ(platform::ScreenWidth() - 30, TooltipManager::GetMaxWidth(10, 10));
}

// Table-driven: each case gives the input, the expected line count and the expected text.
TEST_F(TooltipManagerTest, TextsAreCutToSixLinesAndTheLengthLimit) {
  struct Case {
    const char* what;
    std::u16string text;
    int lines;
    std::u16string expected;
  } cases[] = {
      {"three words", u"one\r\ntwo\r\nthree", 3, u"one\r\ntwo\r\nthree"},
      {"eight separators", u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9", 6,
       u"1\r\n2\r\n3\r\n4\r\n5\r\n6"},
      {"no separator", u"plain", 1, u"plain"},
      {"a separator beyond the limit", std::u16string(1500, u'x') + u"\r\nmore", 1, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string text = c.text;
    int width = -1;
    int lines = -1;
    // width and lines start at -1, so the checks show that the call wrote them.
    TooltipManager::TrimTooltipToFit(&text, &width, &lines, 10, 10);
    EXPECT_EQ(c.lines, lines);
    // An empty expected marks the case whose elided text depends on the font, so only its shape
    // and width are checked.
    if (!c.expected.empty()) {
      EXPECT_EQ(c.expected, text);
      EXPECT_GT(width, 0);
    } else {
      // One line of 1024 characters, shortened to the screen.
      EXPECT_EQ(std::u16string::npos, text.find(u"\r\n"));
      EXPECT_LE(width, TooltipManager::GetMaxWidth(10, 10));
      // width must equal the measured width of the single returned line.
      EXPECT_EQ(TooltipManager::GetDefaultFont().GetStringWidth(text), width);
    }
  }
}

TEST_F(TooltipManagerTest, NotificationsAreNeverHandled) {
  TestWidget widget;
  TooltipManagerWin manager(&widget);
  bool handled = true;
  // handled starts true, so the check proves that OnNotify cleared it.
  EXPECT_EQ(0, manager.OnNotify(1, 0, &handled));
  EXPECT_FALSE(handled);
  manager.UpdateTooltip();
  EXPECT_EQ(nullptr, manager.last_tooltip_view());
}

}  // namespace
}  // namespace views
