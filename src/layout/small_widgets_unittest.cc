// The small widgets: slider maths, the rich label's runs, the group view's
// geometry, the progress view's fills, the long-press button's reports and
// the text view's height.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "layout/group_view.h"
#include "layout/long_press_button.h"
#include "layout/progress_view.h"
#include "layout/rich_label.h"
#include "layout/slider_view.h"
#include "layout/styled_text_parser.h"
#include "layout/text_view.h"
#include "layout/themed_image.h"
#include "platform/kernel/clock.h"
#include "platform/shell/shell.h"
#include "platform/user/input.h"
#include "views/canvas_pixels.h"
#include "views/widget/test_widget.h"

namespace layout {
namespace {

// Keeps the top 5, 6 and 5 bits of red, green and blue to compare with pixels read off an RGB565
// canvas. For example 0xFFFFFFFF becomes 0xF800 | 0x7E0 | 0x1F = 0xFFFF.
uint16_t To565(SkColor color) {
  return static_cast<uint16_t>((((color >> 16) & 0xF8) << 8) | (((color >> 8) & 0xFC) << 3) |
                               ((color & 0xFF) >> 3));
}

// Keeps every reported value in order, so a test can compare the whole history.
class RecordingSliderListener : public SliderListener {
 public:
  void OnValueChanged(double value) override { values.push_back(value); }
  std::vector<double> values;
};

views::MouseEvent Pen(views::Event::EventType type, int x, int y) {
  return views::MouseEvent(type, x, y, views::Event::EF_LEFT_BUTTON_DOWN);
}

// A slider 240 x 30 with the range 0..10 in steps of 1, painted once.
class SliderTest : public testing::Test {
 protected:
  void SetUp() override {
    slider_.SetBounds(0, 0, 240, 30);
    // Bounds are set before the range and the paint so CellWidth sees 240: cells of 240 / 11,
    // about 21.8, and a first dragger at (0, 0, 21, 30).
    ASSERT_TRUE(slider_.SetRange(0, 10, 1, 0, 30));
    Paint();
  }
  void Paint() {
    gfx::Canvas canvas(240, 30, true);
    slider_.Paint(&canvas);
  }
  // Drags the dragger's centre by `dx` with one press and one release.
  void Drag(int dx) {
    gfx::Point centre = slider_.dragger_rect().CenterPoint();
    // Presses at the dragger's centre, which must land inside it. The release at centre + dx goes
    // through OnMouseDragged and moves the dragger by dx in one go.
    ASSERT_TRUE(slider_.OnMousePressed(Pen(views::Event::ET_MOUSE_PRESSED, centre.x(), 5)));
    slider_.OnMouseReleased(Pen(views::Event::ET_MOUSE_RELEASED, centre.x() + dx, 5), false);
  }

  RecordingSliderListener listener_;
  SliderView slider_{&listener_};
};

TEST_F(SliderTest, DraggingReachesBothEndsOfTheRange) {
  EXPECT_EQ(gfx::Rect(0, 0, 21, 30), slider_.dragger_rect());
  struct Step {
    int dx;
    int dragger_x;
    // From x 0, +40 puts the centre at 50, which gives step 2. +5 more leaves the centre at 55,
    // still step 2. +1000 pins the dragger at 219, which is step 10. −1000 pins it at 0, which is
    // step 0. A further −5 changes nothing.
    std::vector<double> heard;  // everything the listener heard so far
  } steps[] = {
      {40, 40, {2}},         // centre 50
      {5, 45, {2}},          // within the same step: nothing new
      {1000, 219, {2, 10}},  // pinned at the right: the maximum
      {-1000, 0, {2, 10, 0}},
      {-5, 0, {2, 10, 0}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dx);
    Drag(s.dx);
    EXPECT_EQ(s.dragger_x, slider_.dragger_rect().x());
    EXPECT_EQ(s.heard, listener_.values);
  }
}

TEST_F(SliderTest, APressOutsideTheDraggerDoesNotMoveIt) {
  // x 120 is far right of the dragger's 0..21, so the press is refused and nothing moves.
  EXPECT_FALSE(slider_.OnMousePressed(Pen(views::Event::ET_MOUSE_PRESSED, 120, 5)));
  EXPECT_EQ(gfx::Rect(0, 0, 21, 30), slider_.dragger_rect());
  EXPECT_TRUE(listener_.values.empty());
}

TEST_F(SliderTest, SetRangePutsTheDraggerAtTheValueAndRefusesEmptyRanges) {
  // Moves the dragger to x 40 first, so an accepted range visibly puts it back at its value.
  Drag(40);
  struct Case {
    double minimum, maximum, step, value;
    bool accepted;
    // Accepted ranges place the dragger at the value's step times the cell width: value 5 on 0..10
    // gives 5 × 21.82, so x 109. Refused ones keep the previous dragger, here x 0 from the case
    // before.
    int dragger_x;  // after the next paint
  } cases[] = {
      {1.0, 2.0, 0.1, 2.0, true, 218},  // trunc(10 * 240 / 11)
      {0.1, 1.1, 0.1, 0.1, true, 0},
      {0, 10, 0, 5, false, 0},   // zero step: refused, nothing changes
      {3, 3, 1, 3, false, 0},    // empty range
      {5, 3, 1, 4, false, 0},    // reversed range
      {0, 10, -1, 5, false, 0},  // negative step
      {0, 10, 1, 5, true, 109},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.accepted, slider_.SetRange(c.minimum, c.maximum, c.step, c.value, 30));
    // A paint after every call, since only Paint places an emptied dragger.
    Paint();
    EXPECT_EQ(c.dragger_x, slider_.dragger_rect().x());
  }
}

TEST(RichLabelTest, MarkupMakesRunsOnOneBottomLine) {
  EnsureResourceBundleForTesting();
  RichLabel label;
  // Each text element becomes one run and the unknown "other" element is skipped. The self-closing
  // text element still yields an empty run carrying its colour.
  label.SetMarkup(
      u"<text>v1.0</text><text font_size=\"60\" font_weight=\"bold\" "
      u"font_color=\"#80ff0000\">新版本</text><other>skipped</other><text font_color=\"#ff0000\"/>");
  ASSERT_EQ(3u, label.runs().size());
  const RichLabel::Run& plain = label.runs()[0];
  const RichLabel::Run& big = label.runs()[1];
  EXPECT_EQ(u"v1.0", plain.text);
  // A run with no colour is opaque black. A six-digit colour gets full alpha. An eight-digit one
  // keeps its own alpha, 0x80 here.
  EXPECT_EQ(0xFF000000u, plain.color);
  EXPECT_EQ(0x80FF0000u, big.color);
  EXPECT_EQ(0xFFFF0000u, label.runs()[2].color);
  EXPECT_EQ(u"", label.runs()[2].text);
  EXPECT_TRUE(big.font.GetStyle() & gfx::Font::BOLD);
  EXPECT_GT(big.height, plain.height);
  // Runs sit side by side: the width is their sum and the height is the tallest of the last two
  // runs.
  EXPECT_EQ(gfx::Size(plain.width + big.width + label.runs()[2].width,
                      std::max(big.height, label.runs()[2].height)),
            label.GetPreferredSize());

  struct Case {
    const char16_t* markup;
  } empty_cases[] = {{u""}, {u"<text>unclosed"}, {u"<b>x</b>"}};
  for (const Case& c : empty_cases) {
    label.SetMarkup(c.markup);
    EXPECT_TRUE(label.runs().empty());
    EXPECT_EQ(gfx::Size(0, 0), label.GetPreferredSize());
  }
}

// Groups of cells the delegate makes, with heights from a table.
class TableDelegate : public GroupViewDelegate {
 public:
  explicit TableDelegate(std::vector<std::vector<int>> heights, bool accept = true)
      : heights_(std::move(heights)), accept_(accept) {}
  bool BeginLoad(const char16_t* name) override {
    names.push_back(name);
    return accept_;
  }
  void EndLoad() override { ++loads_ended; }
  int GetGroupCount() override { return static_cast<int>(heights_.size()); }
  int GetCellCount(int group) override { return static_cast<int>(heights_[group].size()); }
  views::View* GetCellView(int /*group*/, int /*cell*/) override { return new views::View; }
  int GetCellHeight(int group, int cell) override { return heights_[group][cell]; }

  std::vector<std::u16string> names;
  int loads_ended = 0;

 private:
  std::vector<std::vector<int>> heights_;
  bool accept_;
};

TEST(GroupViewTest, PreferredHeightCountsVisibleCellsAndGroupSpacing) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> heights;
    std::vector<std::pair<int, int>> hidden;  // (group, cell)
    // Heights at 240 wide: three cells of 44 in two groups take 132 + 25 = 157. Hiding one cell
    // removes its 44 and 1 more (112). With no groups 2 remain.
    int height;
  } cases[] = {
      {"two groups of 2 and 1 cells", {{44, 44}, {44}}, {}, 157},
      {"a hidden cell takes no room", {{44, 44}, {44}}, {{0, 1}}, 112},
      {"a group with every cell hidden keeps its spacing", {{44, 44}, {44}}, {{1, 0}}, 112},
      {"no groups", {}, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableDelegate delegate(c.heights);
    GroupView view(&delegate, u"form");
    EXPECT_EQ(std::vector<std::u16string>{u"form"}, delegate.names);
    EXPECT_EQ(1, delegate.loads_ended);
    for (const auto& hidden : c.hidden) {
      int index = 0;
      // Children are stacked in group order, so (group, cell) becomes a flat index: (1, 0) with
      // groups of 2 and 1 is child 2.
      for (int g = 0; g < hidden.first; ++g) index += static_cast<int>(c.heights[g].size());
      view.GetChildViewAt(index + hidden.second)->SetVisible(false);
    }
    // The preferred width is expected to be 240 even though the view's bounds are never set.
    EXPECT_EQ(gfx::Size(240, c.height), view.GetPreferredSize());
  }
}

TEST(GroupViewTest, LayoutStacksCellsWithMarginsAndHiddenCellsCloseTheGap) {
  GroupView view(u"");
  view.AddGroup();
  views::View* cells[3] = {new views::View, new views::View, new views::View};
  view.AddCell(cells[0], 40);
  view.AddCell(cells[1], 30);
  view.AddGroup();
  view.AddCell(cells[2], 50);
  view.SetBounds(0, 0, 240, 200);
  view.Layout();
  // Cells are inset 12 on each side (240 − 24 = 216) with 1 pixel between them. The second group
  // starts 21 below the end of the first: 42 + 30 = 72, plus 21, gives 93.
  EXPECT_EQ(gfx::Rect(12, 1, 216, 40), cells[0]->GetBounds());
  EXPECT_EQ(gfx::Rect(12, 42, 216, 30), cells[1]->GetBounds());
  EXPECT_EQ(gfx::Rect(12, 93, 216, 50), cells[2]->GetBounds());
  SkPath outline;
  view.GetClipPath(&outline);
  SkRect bounds = outline.getBounds();
  // The outline lies half a pixel outside the cells' edges: x 11.5, top 0.5, and bottom 143.5 just
  // under the last cell's 93 + 50.
  EXPECT_FLOAT_EQ(11.5f, bounds.fLeft);
  EXPECT_FLOAT_EQ(0.5f, bounds.fTop);
  EXPECT_FLOAT_EQ(143.5f, bounds.fBottom);

  cells[1]->SetVisible(false);
  view.Layout();
  // With the 30-tall cell hidden, the second group starts 21 below the first cell's bottom of 41,
  // at 62.
  EXPECT_EQ(gfx::Rect(12, 62, 216, 50), cells[2]->GetBounds());
  // The first panel now ends below its first cell, and the gap between the
  // panels shows what lies under the view.
  gfx::Canvas canvas(240, 200, true);
  canvas.FillRectInt(0xFF000000, 0, 0, 240, 200);
  view.Paint(&canvas);
  EXPECT_EQ(views::kWhite565, views::PixelAt(canvas, 100, 20));
  // y 20 is inside the first panel, y 50 falls in the gap and shows the black fill, and y 80 is
  // inside the panel at 62..112.
  EXPECT_EQ(0, views::PixelAt(canvas, 100, 50));
  EXPECT_EQ(views::kWhite565, views::PixelAt(canvas, 100, 80));
}

// Hidden cells after the last shown one draw nothing: the panel looks as if
// they were not there, with no line under its last cell across its corners.
TEST(GroupViewTest, HiddenCellsAtAGroupsEndDrawNoLine) {
  struct Case {
    const char* what;
    std::vector<bool> shown;  // of three cells of 40
    std::vector<bool> same_as;
  } cases[] = {
      {"the last hidden", {true, true, false}, {true, true}},
      {"the last two hidden", {true, false, false}, {true}},
      {"the middle hidden", {true, false, true}, {true, true}},
      {"the first hidden", {false, true, true}, {true, true}},
  };
  // Builds one group of 40-tall cells, hides the unshown ones after adding them, lays out and
  // paints over black.
  auto paint = [](const std::vector<bool>& shown, gfx::Canvas* canvas) {
    GroupView view(u"");
    view.AddGroup();
    for (bool cell_shown : shown) {
      views::View* cell = new views::View;
      view.AddCell(cell, 40);
      cell->SetVisible(cell_shown);
    }
    view.SetBounds(0, 0, 240, 140);
    view.Layout();
    canvas->FillRectInt(0xFF000000, 0, 0, 240, 140);
    view.Paint(canvas);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::Canvas with_hidden(240, 140, true), without(240, 140, true);
    paint(c.shown, &with_hidden);
    // same_as lists only the shown cells, so any pixel that differs from that painting is
    // something the hidden cells drew.
    paint(c.same_as, &without);
    int differing = 0;
    for (int y = 0; y < 140; ++y) {
      for (int x = 0; x < 240; ++x)
        differing += views::PixelAt(with_hidden, x, y) != views::PixelAt(without, x, y);
    }
    EXPECT_EQ(0, differing);
  }
}

TEST(GroupViewTest, ReloadKeepsOnlyWhatTheDelegateGives) {
  struct Case {
    bool accept;
    int children;
  } cases[] = {{true, 3}, {false, 0}};
  for (const Case& c : cases) {
    TableDelegate delegate({{44, 44}, {44}}, c.accept);
    GroupView view(&delegate, u"portal");
    // The hand-added cell is dropped by Reload. An accepting delegate's 3 cells in 2 groups
    // replace it, and a refusing BeginLoad leaves nothing.
    view.AddCell(new views::View, 20);
    view.Reload();
    EXPECT_EQ(c.children, view.GetChildViewCount());
    EXPECT_EQ(c.accept ? 2 : 0, view.group_count());
  }
}

TEST(ProgressViewTest, FillsFollowThePercentage) {
  EnsureResourceBundleForTesting();
  struct Case {
    bool box;
    int percent;
    int x;         // probed on row y
    int y;
    SkColor color;
  } cases[] = {
      // Bar look, 102 wide: the bar is 100 pixels from x 1, rows 2..11.
      {false, 50, 40, 7, 0xFF29B6E4},
      {false, 50, 60, 7, 0xFF7A7A7A},
      {false, 0, 20, 7, 0xFF7A7A7A},
      {false, 100, 95, 7, 0xFF29B6E4},
      {false, 250, 95, 7, 0xFF29B6E4},
      // Box look with its background, 102 x 30.
      {true, 50, 40, 28, 0xFF83C0F7},
      {true, 50, 60, 28, 0xFFFFFFFF},
      {true, 100, 95, 2, 0xFF83C0F7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box << " " << c.percent << " " << c.x);
    ProgressView view(true);
    view.box_style = c.box;
    view.percent = c.percent;
    view.SetBounds(0, 0, 102, 30);
    gfx::Canvas canvas(102, 30, true);
    canvas.FillRectInt(0xFFFFFFFF, 0, 0, 102, 30);
    view.Paint(&canvas);
    // Colours are compared in RGB565 through To565. On a 50% bar, x 40 is filled and x 60 is not.
    // 0% leaves x 20 unfilled, while 100% and 250% both fill x 95.
    EXPECT_EQ(To565(c.color), views::PixelAt(canvas, c.x, c.y));
  }
}

// The box's percentage keeps as far from the right side as the caption does
// from the left: no dark text pixel in the last columns inside the frame.
TEST(ProgressViewTest, ThePercentageKeepsOffTheFrame) {
  EnsureResourceBundleForTesting();
  for (int percent : {0, 50, 100}) {
    SCOPED_TRACE(percent);
    ProgressView view(true);
    view.box_style = true;
    view.paint_background = false;
    view.percent = percent;
    view.SetBounds(0, 0, 120, 30);
    gfx::Canvas canvas(120, 30, true);
    canvas.FillRectInt(0xFFFFFFFF, 0, 0, 120, 30);
    view.Paint(&canvas);
    // Finds the rightmost column with any pixel other than white.
    int rightmost = -1;
    for (int x = 0; x < 120; ++x)
      for (int y = 0; y < 30; ++y)
        if (views::PixelAt(canvas, x, y) != views::kWhite565) rightmost = x;
    ASSERT_GE(rightmost, 100);  // the percentage was drawn at the right
    // That column must be at or right of x 100 and no further than 6 pixels from the view's right
    // edge.
    EXPECT_LE(rightmost, 120 - 6);
  }
}

class RecordingPressListener : public LongPressListener, public views::ButtonListener {
 public:
  // Every callback appends to one list, so the order of press, release and click across both
  // listener interfaces is checked.
  void Pressed(LongPressButton* /*button*/) override { calls.push_back("pressed"); }
  void Released(LongPressButton* /*button*/, bool canceled) override {
    calls.push_back(canceled ? "released canceled" : "released");
  }
  void ButtonPressed(views::Button* /*sender*/, const views::Event& /*event*/) override {
    calls.push_back("click");
  }
  std::vector<std::string> calls;
};

TEST(LongPressButtonTest, PressAndReleaseAreReportedWithoutHoldingTheUiThread) {
  EnsureResourceBundleForTesting();
  platform::shell::ResetForTesting();
  // A virtual clock makes GetTickCount a fixed reading, so an unchanged tick count after the press
  // means the handler returned without waiting on the clock.
  platform::UseVirtualClock(1000, FILETIME{});
  {
    base::MessageLoopForUI loop;
    views::TestWidget widget(gfx::Rect(0, 0, 240, 320));
    auto* contents = new views::View;
    widget.SetContentsView(contents);
    RecordingPressListener listener;
    auto* button = new LongPressButton(&listener, u"按住说话");
    button->set_long_press_listener(&listener);
    button->SetBounds(40, 60, 100, 30);
    contents->AddChildView(button);
    views::RootView* root = widget.GetRootView();
    struct Case {
      const char* what;
      int release_x;
      std::vector<std::string> calls;
    } cases[] = {
        {"held and let go on the button", 50, {"pressed", "released", "click"}},
        {"dragged off before the release", 200, {"pressed", "released"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      listener.calls.clear();
      // The pen stays down: the press must come back at once.
      platform::InjectPen(platform::PenAction::kDown, POINT{50, 70});
      platform::RunUntilIdle();
      const DWORD start = GetTickCount();
      root->OnMousePressed(Pen(views::Event::ET_MOUSE_PRESSED, 50, 70));
      EXPECT_EQ(0u, GetTickCount() - start);
      EXPECT_EQ(std::vector<std::string>{"pressed"}, listener.calls);
      platform::InjectPen(platform::PenAction::kUp, POINT{c.release_x, 70});
      platform::RunUntilIdle();
      root->OnMouseReleased(Pen(views::Event::ET_MOUSE_RELEASED, c.release_x, 70), false);
      // A release on the button reports the release and then a click. A release 200 pixels across,
      // off the button, reports only the release.
      EXPECT_EQ(c.calls, listener.calls);
    }
  }
  // Runs after the block has destroyed the loop and the widget, and puts the shell and the real
  // clock back for later tests.
  platform::shell::ResetForTesting();
  platform::UseRealClock();
}

TEST(TextViewTest, HeightFollowsTheText) {
  EnsureResourceBundleForTesting();
  TextView view;
  // Without styled text the view is expected to be 10 tall at width 200.
  EXPECT_EQ(10, view.GetHeightForWidth(200));
  scoped_refptr<StyledText> text(new StyledText);
  StyledTextParser parser;
  parser.Parse(u"一\n二\n三", text.get());
  view.SetStyledText(text.get());
  // Three lines split by newlines take three default font heights.
  EXPECT_EQ(3 * gfx::Font().GetHeight(), view.GetHeightForWidth(200));
}

}  // namespace
}  // namespace layout
