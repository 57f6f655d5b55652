/*
 * Tests the kinetic scrolling of DraggableViewEx by driving a pen fixture with press, drag,
 * clock-advance and release events, then checking the scroll offset, the rows' positions, tap
 * counts and the listener's log. Build puts a 240x300 view at the top of the widget and fills it
 * with equal-height rows, and Fling replays a timed drag. The tests cover these cases: pulling
 * past the top springs back, a fling past the end stops at the end, short content never scrolls,
 * small or sideways moves do not scroll, and a tap on a moving list only stops it. A negative
 * offset means the content has been pulled down past its top.
 */
#include "layout/draggable_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/themed_images.h"
#include "layout/drag_tracking_view.h"
#include "layout/drag_view_listener.h"
#include "layout/draggable_view_ex.h"
#include "layout/layout_data.h"
#include "layout/pen_fixture.h"
#include "views/canvas_pixels.h"

namespace layout {
namespace {

// Appends each callback to `log` in the order it arrives, so a test can compare the whole sequence
// as one string, such as "started stopped0 ".
class RecordingListener : public DragViewListener {
 public:
  void OnDragStarted() override { log += "started "; }
  // In these tests the position is 0 after coming back to the top and 1 after stopping at the end,
  // including short content whose end is its top.
  void OnScrollStopped(int position) override { log += "stopped" + std::to_string(position) + " "; }
  std::string log;
};

// A row of fixed height that counts its taps.
class Row : public DragTrackingView {
 public:
  explicit Row(int height) : height_(height) {}
  gfx::Size GetPreferredSize() override { return gfx::Size(240, height_); }
  // Counts taps delivered to the row, so a test can tell a drag that scrolled (count unchanged)
  // from a tap (count plus one).
  void OnClick(const views::MouseEvent& /*event*/) override { ++clicks; }
  int clicks = 0;

 private:
  int height_;
};

// Scroll bar parts in pure red, 4 pixels wide.
SkBitmap* ScrollBarImage(const std::u16string& name) {
  // Static, so it is filled once and the same pointer is returned for every "scrollbar_" name in
  // every test; any other name gets null.
  static SkBitmap image;
  if (name.compare(0, 10, u"scrollbar_") != 0) return nullptr;
  if (image.empty()) {
    image.setConfig(SkBitmap::kARGB_8888_Config, 4, 4);
    image.allocPixels();
    image.eraseColor(0xFFFF0000u);
  }
  return &image;
}

// A 240x300 scroll view at the top of the widget holding `rows` rows of
// `row_height`; content taller than the view scrolls by up to
// rows * row_height - 300.
class DraggableViewTest : public PenFixture {
 protected:
  // The image source must be installed before Build, so the view finds its scroll bar parts;
  // TearDown removes it so later tests do not see these images.
  void SetUp() override {
    PenFixture::SetUp();
    app::SetThemedImageSource(&ScrollBarImage);
  }
  void TearDown() override {
    app::SetThemedImageSource(nullptr);
    PenFixture::TearDown();
  }

  // The row count times the row height against the 300-pixel view sets the scroll range; for
  // example, 20 rows of 100 give a maximum of 1700. The listener is set before any drag, and
  // contents_ owns the view once it is added.
  void Build(int rows, int row_height) {
    view_ = new DraggableViewEx;
    view_->set_listener(&listener_);
    view_->set_show_scroll_bar(true);
    for (int i = 0; i < rows; ++i) {
      Row* row = new Row(row_height);
      auto* data = new VerticalLayoutData;
      // Fill-parent width makes each row span the view's 240 pixels, so a press at x 100 always
      // lands on a row.
      data->width = LayoutData::kFillParent;
      row->SetLayoutData(data);
      view_->AddChildView(row);
      rows_.push_back(row);
    }
    contents_->AddChildView(view_);
    view_->SetBounds(0, 0, 240, 300);
  }

  // Press, drag through `ys` one tick count `step_ms` apart, release at the
  // last point.
  void Fling(int x, std::vector<int> ys, int step_ms) {
    // Each later point comes step_ms after the one before, so the last few moves and their timing
    // set the speed that release hands to the fling.
    Press(x, ys.front());
    for (size_t i = 1; i < ys.size(); ++i) {
      Advance(step_ms);
      Drag(x, ys[i]);
    }
    Release(x, ys.back());
  }

  // Whether the scroll bar's red shows in its column.
  bool ScrollBarPainted() {
    // The white background means only the scroll bar's paint can produce red in the checked
    // column.
    gfx::Canvas canvas(240, 300, true);
    canvas.FillRectInt(0xFFFFFFFF, 0, 0, 240, 300);
    view_->PaintOverChildren(&canvas);
    for (int y = 0; y < 300; ++y) {
      // Checks column 232 (240 - 6 - 2) from top to bottom; a single red pixel anywhere in it
      // counts as painted.
      if (views::PixelAt(canvas, 240 - 6 - 2, y) == views::kRed565) return true;
    }
    return false;
  }

  RecordingListener listener_;
  DraggableViewEx* view_ = nullptr;
  std::vector<Row*> rows_;
};

TEST_F(DraggableViewTest, PulledBeyondTheTopSpringsBackExactlyToZero) {
  Build(20, 100);
  Fling(100, {100, 113, 140}, 10);
  EXPECT_EQ(-40, view_->scroll_offset());
  EXPECT_EQ(0, rows_[0]->clicks);  // the drag scrolled: no tap
  EXPECT_EQ("started ", listener_.log);
  ASSERT_TRUE(view_->is_flinging());
  // The content keeps moving down for a step: 2.0 px/ms less friction (0.2)
  // and spring (1.6) leaves 0.2 px/ms, which in doubles moves 19 px in 100 ms.
  RunFor(100);
  // Another 100 ms carries the content from -40 to -59. The bar is still drawn while the content
  // is pulled past the top.
  EXPECT_EQ(-59, view_->scroll_offset());
  EXPECT_TRUE(ScrollBarPainted());
  RunFor(100);
  // After 200 ms the spring lands exactly on 0 with no residue. The first row is back at y 0, the
  // listener has been told once with position 0, and the bar is hidden again.
  EXPECT_EQ(0, view_->scroll_offset());
  EXPECT_EQ(0, rows_[0]->y());
  EXPECT_FALSE(view_->is_flinging());
  EXPECT_EQ("started stopped0 ", listener_.log);
  EXPECT_FALSE(ScrollBarPainted());
}

TEST_F(DraggableViewTest, FlingPastTheEndStopsExactlyAtTheEnd) {
  Build(20, 100);  // max 1700
  view_->ScrollBy(1500);
  view_->Layout();
  // The view is 100 short of the 1700 maximum before the fling; rows move the opposite way, so row
  // 0 sits at -1500.
  EXPECT_EQ(1500, view_->scroll_offset());
  EXPECT_EQ(-1500, rows_[0]->y());
  // The finger moves up 50 pixels (200 to 150), so the offset follows to 1550 before release.
  Fling(100, {200, 187, 150}, 5);
  EXPECT_EQ(1550, view_->scroll_offset());
  // Gives the fling up to 2 s, in 100 ms steps, to settle, and stops stepping as soon as it does.
  for (int step = 0; step < 20 && view_->is_flinging(); ++step) RunFor(100);
  EXPECT_EQ(1700, view_->scroll_offset());
  EXPECT_EQ(-1700, rows_[0]->y());
  // The last row starts at 1900 - 1700 = 200, so its bottom meets the view's 300-pixel bottom
  // edge.
  EXPECT_EQ(300, rows_[19]->y() + rows_[19]->height());
  EXPECT_EQ("started stopped1 ", listener_.log);
}

TEST_F(DraggableViewTest, ShortContentSpringsBackAndShowsNoScrollBar) {
  // Two 100-pixel rows fill only 200 of the 300 pixels, so nothing can scroll. A drag can still
  // pull the content, but no bar is drawn.
  Build(2, 100);  // max 0
  Fling(100, {100, 115, 130}, 10);
  EXPECT_EQ(-30, view_->scroll_offset());
  EXPECT_FALSE(ScrollBarPainted());
  for (int step = 0; step < 20 && view_->is_flinging(); ++step) RunFor(100);
  EXPECT_EQ(0, view_->scroll_offset());
  EXPECT_EQ("started stopped0 ", listener_.log);

  // Pulled up instead, it comes back to the top, which is also its end.
  listener_.log.clear();
  Fling(100, {150, 130, 110}, 10);
  // A 40-pixel upward pull gives a positive offset past a maximum of 0.
  EXPECT_EQ(40, view_->scroll_offset());
  for (int step = 0; step < 20 && view_->is_flinging(); ++step) RunFor(100);
  EXPECT_EQ(0, view_->scroll_offset());
  EXPECT_EQ("started stopped1 ", listener_.log);
}

TEST_F(DraggableViewTest, GesturesThatDoNotScroll) {
  struct Case {
    const char* what;
    std::vector<gfx::Point> drags;
    int clicks;
  } cases[] = {
      {"12 px down is within the slop, and 12 px is no tap", {{100, 112}}, 0},
      {"mostly sideways", {{130, 114}, {160, 128}}, 0},
      {"down 10 and back", {{100, 110}, {100, 100}}, 1},
  };
  // Every case presses at (100, 100). At offset 0 that is over rows_[1], which spans y 100 to 199.
  // Nothing may scroll, start a fling or reach the listener.
  Build(20, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one view, so the tap count is reset before each case.
    rows_[1]->clicks = 0;
    Press(100, 100);
    for (const gfx::Point& p : c.drags) {
      Advance(10);
      Drag(p.x(), p.y());
    }
    Release(c.drags.back().x(), c.drags.back().y());
    EXPECT_EQ(0, view_->scroll_offset());
    EXPECT_FALSE(view_->is_flinging());
    EXPECT_EQ(c.clicks, rows_[1]->clicks);
    EXPECT_EQ("", listener_.log);
  }
}

TEST_F(DraggableViewTest, TapOnAFastFlingStopsItWithoutAClick) {
  Build(20, 100);
  // The drag moves 87 pixels up in the last 10 ms, fast enough that the fling is still running 100
  // ms after release.
  Fling(100, {250, 237, 150}, 10);
  RunFor(100);
  ASSERT_TRUE(view_->is_flinging());
  const int caught = view_->scroll_offset();
  // The press at y 100 hits content y caught + 100; for example, caught 340 gives row 4.
  const int row = (caught + 100) / 100;
  const int clicks = rows_[row]->clicks;
  Press(100, 100);
  Release(100, 100);
  // The tap that catches the fling stops it and is not delivered as a click. The next 500 ms show
  // the offset held where it was caught.
  EXPECT_EQ(clicks, rows_[row]->clicks);
  RunFor(500);
  EXPECT_EQ(caught, view_->scroll_offset());
  EXPECT_FALSE(view_->is_flinging());

  // The next tap is an ordinary one.
  Press(100, 100);
  Release(100, 100);
  EXPECT_EQ(clicks + 1, rows_[row]->clicks);
  RunFor(300);
  EXPECT_EQ(caught, view_->scroll_offset());
}

TEST_F(DraggableViewTest, AStoppedFlingLeavesNoSpeedForTheNextTap) {
  struct Case {
    const char* what;
    void (*stop)(DraggableViewEx* view);
  } cases[] = {
      {"layout", [](DraggableViewEx* view) { view->Layout(); }},
      {"resize", [](DraggableViewEx* view) { view->SetBounds(0, 0, 240, 290); }},
  };
  Build(20, 100);
  // The cases share the view, so the second case flings from wherever the first one stopped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fling(100, {250, 237, 150}, 10);
    ASSERT_TRUE(view_->is_flinging());
    c.stop(view_);
    EXPECT_FALSE(view_->is_flinging());
    const int offset = view_->scroll_offset();
    const int row = (offset + 100) / 100;
    const int clicks = rows_[row]->clicks;
    // Lets a second pass, so a tap can only start a fling from speed left over from the stopped
    // one.
    Advance(1000);
    Press(100, 100);
    Release(100, 100);
    EXPECT_EQ(clicks + 1, rows_[row]->clicks);
    EXPECT_FALSE(view_->is_flinging());
    RunFor(300);
    EXPECT_EQ(offset, view_->scroll_offset());
  }
}

TEST_F(DraggableViewTest, LayoutBeyondTheNewEndReturnsToTheTop) {
  Build(20, 100);
  view_->ScrollBy(1000);
  view_->Layout();
  EXPECT_EQ(1000, view_->scroll_offset());
  // Hiding the last ten rows leaves 1000 - 300 = 700 of range, less than the current 1000.
  for (int i = 10; i < 20; ++i) rows_[i]->SetVisible(false);  // max 700
  view_->Layout();
  // An offset past the new end is reset to the top, not clamped to 700.
  EXPECT_EQ(0, view_->scroll_offset());
  EXPECT_EQ(0, rows_[0]->y());
}

}  // namespace
}  // namespace layout
