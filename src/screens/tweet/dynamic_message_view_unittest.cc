// The feed item view: folding by a tap on the avatar area, its heights, and
// the item drawn on both screen sizes (in a child process per size).
#include "screens/tweet/dynamic_message_view.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "layout/config_parser.h"
#include "layout/custom_element.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "layout/view_animator.h"
#include "screens/msg/image_list_view.h"
#include "platform/kernel/clock.h"
#include "platform/display/screen.h"
#include "platform/user/input.h"
#include "platform/windows.h"
#include "testing/child_process.h"
#include "testing/program_folder_test.h"
#include "views/background.h"
#include "views/event.h"
#include "views/screen_metrics.h"
#include "views/widget/widget_win.h"

namespace {

// The same screen scaling the view uses, so expected coordinates follow the view's own offsets.
int S(int n) { return views::ScaleForScreen(n); }

// The bottom bar and tag fill colours the view paints, looked for in the saved screen.
constexpr SkColor kBottomBar = 0xFFE0F7FF;
constexpr SkColor kTagGreen = 0xFF6DA100;

// An item with a name, counts and a time 90 minutes back; no avatar, pictures or id are set.
TweetRecord SampleItem(const std::u16string& tag) {
  TweetRecord item;
  item.author.realname = u"小明";
  item.tag = tag;
  item.comment_count = 12;
  item.like_count = 3;
  item.time = base::Time::Now() - base::TimeDelta::FromMinutes(90);
  return item;
}

class DynamicMessageViewTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // Each test starts from an empty program folder, with screen metrics and resources ready before
  // any view is built.
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    views::InitScreenMetrics();
    EnsureResourceBundleForTesting();
  }
  // The at-exit manager and UI message loop live as long as the test, for the singletons and tasks
  // the views use.
  base::AtExitManager at_exit_;
  base::MessageLoopForUI loop_;
};

TEST_F(DynamicMessageViewTest, ATapOnTheAvatarAreaFoldsAndUnfolds) {
  // The view gets a parent so the fold branch of OnClick runs its parent Layout and SchedulePaint.
  views::View parent;
  auto* view = new DynamicMessageView;
  parent.AddChildView(view);
  ASSERT_NE(nullptr, view->content());
  struct Tap {
    int x, y;
    bool flips;
  };
  // The first two taps hit the area's corners and flip it. The next three lie just right of, below
  // and left of it and leave it alone. The last, inside, flips again: folded goes true, false,
  // true, true, true, false.
  const Tap taps[] = {{S(5), S(5), true},   {S(47), S(37), true}, {S(48), S(20), false},
                      {S(20), S(38), false}, {S(4), S(20), false}, {S(30), S(20), true}};
  bool folded = true;
  for (const Tap& tap : taps) {
    EXPECT_EQ(folded, view->folded());
    view->OnClick(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, tap.x, tap.y,
                                    views::Event::EF_LEFT_BUTTON_DOWN));
    if (tap.flips) folded = !folded;
    EXPECT_EQ(folded, view->folded()) << tap.x << "," << tap.y;
  }
}

// argv: none. Exit code 0 when a layout that names the item builds nothing
// for it until the element is registered, and afterwards the item with its
// child element inside; registering twice keeps one element.
WUZO_CHILD_MAIN(feed_item_element) {
  // Runs in its own process because registration lasts for the whole process, and the unregistered
  // case must be seen first.
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  base::AtExitManager at_exit;
  base::MessageLoopForUI loop;
  const char16_t kItemLayout[] =
      u"<root><DynamicMessageView id=\"item\"><label id=\"inside\"/></DynamicMessageView></root>";
  {
    views::View owner;
    layout::ConfigParser parser(&owner);
    if (!parser.Parse(kItemLayout)) return 1;
    // Before registration the unknown element must yield no view with that id and no child of the
    // owner (exit 2).
    if (parser.GetViewById("item") || owner.GetChildViewCount() != 0) return 2;
  }
  RegisterDynamicMessageElement();
  RegisterDynamicMessageElement();
  const std::vector<std::string> names = layout::CustomElement::Names();
  // Two calls must leave exactly one registered name (exit 3).
  if (std::count(names.begin(), names.end(), "DynamicMessageView") != 1) return 3;
  views::View owner;
  layout::ConfigParser parser(&owner);
  if (!parser.Parse(kItemLayout)) return 4;
  auto* item = dynamic_cast<DynamicMessageView*>(parser.GetViewById("item"));
  views::View* inside = parser.GetViewById("inside");
  if (!item || item->GetParent() != &owner) return 5;
  // The item must be the owner's child (exit 5), and the nested label the item's child (exit 6).
  if (!inside || inside->GetParent() != item) return 6;
  return 0;
}

TEST_F(DynamicMessageViewTest, LayoutsBuildTheItemOnceItsElementIsRegistered) {
  EXPECT_EQ(0, wuzo_testing::RunChild("feed_item_element", {}, {{"WUZO_PROGRAM_DIR", Folder()}}));
}

// argv: none. Exit code 0 when a tap beside the avatar pushed a pager over
// the item's pictures, and a tap on an item without pictures pushed nothing.
WUZO_CHILD_MAIN(feed_item_pictures) {
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  // A virtual clock, so animation time can be advanced by hand below.
  platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});
  base::AtExitManager at_exit;
  base::MessageLoopForUI loop;
  layout::PageStackTestWindow window;
  layout::RunPendingWork(&loop);
  auto* page = new views::View;
  window.navigation()->PushView(page, false);
  auto* view = new DynamicMessageView;
  page->AddChildView(view);
  // S(48) lies just right of the avatar area, so this tap never folds the item.
  const views::MouseEvent tap(views::Event::ET_MOUSE_RELEASED, S(48), S(20),
                              views::Event::EF_LEFT_BUTTON_DOWN);
  view->OnClick(tap);
  // With no pictures the tap pushes nothing: the page stays on top (exit 3).
  if (window.navigation()->GetTopView() != page) return 3;
  TweetRecord item = SampleItem(u"");
  TweetImage picture;
  picture.url = u"http://127.0.0.1:9/thumb.jpg";
  picture.original_url = u"http://127.0.0.1:9/picture.jpg";
  item.images = {picture, picture};
  view->set_item(item);
  view->OnClick(tap);
  // Advancing past twice the animation length and stepping the animator ends the push animation,
  // so the pager is the top view.
  platform::AdvanceVirtualClock(layout::ViewAnimator::kDurationMs * 2);
  layout::ViewAnimator::Get()->StepNow();
  layout::RunPendingWork(&loop);
  auto* pager = dynamic_cast<ImageListView*>(window.navigation()->GetTopView());
  if (!pager) return 4;
  // The pager must hold both pictures (exit 5), and the item must still be folded since the tap
  // missed the avatar.
  if (pager->images().size() != 2 || !view->folded()) return 5;
  return 0;
}

TEST_F(DynamicMessageViewTest, ATapBesideTheAvatarOpensThePicturesWhenThereAreAny) {
  EXPECT_EQ(0, wuzo_testing::RunChild("feed_item_pictures", {}, {{"WUZO_PROGRAM_DIR", Folder()}}));
}

TEST_F(DynamicMessageViewTest, AFoldedItemIsItsHeaderHighAtAnyWidth) {
  DynamicMessageView view;
  // Mirrors the folded height formula: the name font is the default font grown by 5, plus one body
  // line. The width must not matter.
  const int lines = gfx::Font().DeriveFontBySize(5).GetHeight() + gfx::Font().GetHeight();
  for (int width : {120, 240, 480})
    EXPECT_EQ(S(35) + std::max(S(37), lines), view.GetHeightForWidth(width)) << width;
}

// argv[1]: the folder the screen is saved to.
WUZO_CHILD_MAIN(feed_item_screen) {
  // Without the output folder the child exits with 2.
  if (argc < 2) return 2;
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  base::AtExitManager at_exit;
  base::MessageLoopForUI loop;
  // The theme provider supplies the arrow bitmaps Paint draws.
  Profile::GetInstance()->InitThemeProvider();
  auto* widget = new views::WidgetWin;
  widget->set_window_style(WS_POPUP | WS_VISIBLE);
  const int width = platform::ScreenWidth();
  widget->Init(nullptr, gfx::Rect(0, 0, width, platform::ScreenHeight()));
  auto* page = new views::View;
  page->SetBackground(views::Background::CreateSolidBackground(0xFFFFFFFF));
  widget->SetContentsView(page);
  // A folded item with a tag above an unfolded one without.
  auto* tagged = new DynamicMessageView;
  tagged->set_item(SampleItem(u"原创"));
  page->AddChildView(tagged);
  auto* plain = new DynamicMessageView;
  plain->set_item(SampleItem(u""));
  page->AddChildView(plain);
  // S(10), S(10) is inside the avatar area, so this tap unfolds the second item (exit 3 if it did
  // not).
  plain->OnClick(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, S(10), S(10),
                                   views::Event::EF_LEFT_BUTTON_DOWN));
  if (plain->folded()) return 3;
  const int first = tagged->GetHeightForWidth(width);
  tagged->SetBounds(0, 0, width, first);
  // The unfolded item sits S(10) below the first and gets S(30) beyond its asked height.
  plain->SetBounds(0, first + S(10), width, plain->GetHeightForWidth(width) + S(30));
  tagged->Layout();
  plain->Layout();
  page->SchedulePaint();
  platform::RunUntilIdle();
  // Writes the first item's height and the second's top and height, so the parent can find both
  // bottom bars in the picture.
  std::ofstream(std::string(argv[1]) + "/bars.txt")
      << tagged->height() << " " << plain->y() << " " << plain->height();
  const bool saved = platform::SaveScreenPng(std::string(argv[1]) + "/feed_item.png");
  widget->CloseNow();
  return saved ? 0 : 4;
}

TEST_F(DynamicMessageViewTest, TheItemIsDrawnOnBothScreenSizes) {
  std::error_code error;
  // The theme pack is copied into the folder the child gets as WUZO_PROGRAM_DIR.
  std::filesystem::copy_file(WUZO_THEME_PACK_PATH, Folder() + "/theme.zip", error);
  ASSERT_FALSE(error) << error.message();
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    ASSERT_EQ(0, wuzo_testing::RunChild("feed_item_screen", {out.Native()},
                                        {{"WUZO_SCREEN", c.screen},
                                         {"WUZO_PROGRAM_DIR", Folder()}}));
    SkBitmap screen;
    ASSERT_TRUE(layout::ReadSavedScreen(out, "feed_item.png",
                                        std::string("feed_item_") + c.screen + ".png", &screen));
    int first_height = 0, second_y = 0, second_height = 0;
    std::ifstream(out.Native("bars.txt")) >> first_height >> second_y >> second_height;
    ASSERT_GT(first_height, 0);
    auto pixel = [&](int x, int y) { return *screen.getAddr32(x, y); };
    // Both bottom bars, in the first one the green tag at the right, none in
    // the second.
    EXPECT_TRUE(layout::NearColour(pixel(1, first_height - 2), kBottomBar));
    EXPECT_TRUE(layout::NearColour(pixel(1, second_y + second_height - 2), kBottomBar));
    // Scans the right half of the screen between the given rows for a pixel near the tag colour.
    auto has_green = [&](int top, int bottom) {
      for (int y = top; y < bottom; ++y)
        for (int x = c.width / 2; x < c.width; ++x)
          if (layout::NearColour(pixel(x, y), kTagGreen)) return true;
      return false;
    };
    // 30 * c.scale is the bar's S(30) in screen pixels, so only the bar's rows are searched.
    EXPECT_TRUE(has_green(first_height - 30 * c.scale, first_height));
    EXPECT_FALSE(has_green(second_y + second_height - 30 * c.scale, second_y + second_height));
  }
}

}  // namespace
