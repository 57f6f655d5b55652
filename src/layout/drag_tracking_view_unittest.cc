/*
 * Drives a DragTrackingView placed at (10, 20) in the fixture's contents with pen presses, drags
 * and releases given in root coordinates. The tests check which releases count as taps, where the
 * press and tap points land, and when the delayed highlight repaints. Advance and RunFor move the
 * fixture's time, which covers the tap interval and the half-second press timer.
 */
#include "layout/drag_tracking_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "layout/pen_fixture.h"

namespace layout {
namespace {

// Counts taps and repaints; the options are open to the test.
class TapView : public DragTrackingView {
 public:
  using DragTrackingView::delayed_highlight_;
  using DragTrackingView::min_tap_interval_;
  using DragTrackingView::pressed;

  // Records the release point OnClick receives, which is in the view's coordinates.
  void OnClick(const views::MouseEvent& event) override { clicks.push_back(event.location()); }
  void SchedulePaintAll() override {
    ++paints;
    DragTrackingView::SchedulePaintAll();
  }

  std::vector<gfx::Point> clicks;
  int paints = 0;
};

class DragTrackingViewTest : public PenFixture {
 protected:
  void SetUp() override {
    PenFixture::SetUp();
    view_ = new TapView;
    view_->SetBounds(kLeft, kTop, 200, 200);
    contents_->AddChildView(view_);
  }

  static constexpr int kLeft = 10;
  static constexpr int kTop = 20;
  TapView* view_ = nullptr;
};

TEST_F(DragTrackingViewTest, TapDecisionFollowsTheGesturesPoints) {
  struct Pt {
    int x, y;
  };
  // Every point, the release included, joins the mean. For 20 px the mean x is 60 and the release
  // 10 from it. For 32 px it is 16 away (256 > 225). For 30 px it is exactly 15 away (225 is not
  // over 225). Six pixels down fail the strict < 6 travel test although only 3 px from the mean.
  // Down 10 and back gives mean y 160 / 3 = 53 and travel 0. Past the edge, (12 - 20 - 20) / 3 =
  // -9 is 11 px from -20, while with -60 the mean is -36, 24 px away.
  struct Case {
    const char* what;
    std::vector<Pt> gesture;  // press, drags, release; root coordinates
    bool tap;
  } cases[] = {
      {"same point", {{50, 50}, {50, 50}}, true},
      {"20 px sideways: the mean lies halfway", {{50, 50}, {70, 50}}, true},
      {"32 px sideways leaves the circle", {{50, 50}, {82, 50}}, false},
      {"30 px sideways is 15 px from the mean", {{50, 50}, {80, 50}}, true},
      {"6 px down travels too far", {{50, 50}, {50, 56}}, false},
      {"5 px up is still a tap", {{50, 50}, {50, 45}}, true},
      {"down 10 and back", {{50, 50}, {50, 60}, {50, 50}}, true},
      // The pen captured past the window's left edge: negative root x.
      {"past the left edge", {{12, 50}, {-20, 50}, {-20, 50}}, true},
      {"far past the left edge", {{12, 50}, {-60, 50}, {-60, 50}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_->clicks.clear();
    Press(c.gesture.front().x, c.gesture.front().y);
    // Only the middle points are drags; a two-point gesture has none.
    for (size_t i = 1; i + 1 < c.gesture.size(); ++i) Drag(c.gesture[i].x, c.gesture[i].y);
    Release(c.gesture.back().x, c.gesture.back().y);
    ASSERT_EQ(c.tap ? 1u : 0u, view_->clicks.size());
    if (c.tap) {
      // The tap point is the release minus the view's origin, e.g. 70 - 10 = 60.
      EXPECT_EQ(c.gesture.back().x - kLeft, view_->clicks[0].x());
      EXPECT_EQ(c.gesture.back().y - kTop, view_->clicks[0].y());
    }
    EXPECT_EQ(c.gesture.front().x - kLeft, view_->GetPressPoint().x());
  }
}

TEST_F(DragTrackingViewTest, ReleasesThatAreNoTap) {
  struct Case {
    const char* what;
    int flags;
    bool scrolling;
    int min_interval;
  } cases[] = {
      {"right button", views::Event::EF_RIGHT_BUTTON_DOWN, false, 0},
      {"left with middle", views::Event::EF_LEFT_BUTTON_DOWN | views::Event::EF_MIDDLE_BUTTON_DOWN,
       false, 0},
      {"an ancestor scrolled", views::Event::EF_LEFT_BUTTON_DOWN, true, 0},
      {"too soon after the last release", views::Event::EF_LEFT_BUTTON_DOWN, false, 300},
  };
  // Buttons other than the left alone return before IsTap, and a scrolling root makes IsTap return
  // before it records the release tick. So the last case's first release comes exactly 300 ms
  // after the third case's first release, which passes the 300 ms minimum. It then leaves its own
  // tick for the release 200 ms later to fail against.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_->min_tap_interval_ = c.min_interval;
    Press(50, 50);
    Release(50, 50);  // a tap, 300 ms after the previous case's release
    view_->clicks.clear();
    Advance(200);
    Press(50, 50, c.flags);
    root()->SetScrolling(c.scrolling);
    Release(50, 50, c.flags);
    EXPECT_TRUE(view_->clicks.empty());
    Advance(100);
  }
}

// The delay is 500000 us, so 499 ms leaves the timer pending and one more fires it. It repaints
// once and marks the highlight shown, so the release repaints again to take it away.
TEST_F(DragTrackingViewTest, DelayedHighlightRepaintsAtHalfASecondAndAgainAtRelease) {
  view_->delayed_highlight_ = true;
  Press(50, 50);
  EXPECT_TRUE(view_->pressed());
  const int before = view_->paints;
  RunFor(499);
  EXPECT_EQ(before, view_->paints);
  RunFor(1);
  EXPECT_EQ(before + 1, view_->paints);
  EXPECT_TRUE(view_->pressed());
  // The highlight is on screen: the release takes it away.
  Release(50, 50);
  EXPECT_FALSE(view_->pressed());
  EXPECT_EQ(before + 2, view_->paints);
  EXPECT_EQ(1u, view_->clicks.size());
}

TEST_F(DragTrackingViewTest, QuickTapShowsNoHighlightAndADragClearsIt) {
  view_->delayed_highlight_ = true;
  Press(50, 50);
  int paints = view_->paints;
  Release(50, 50);
  EXPECT_EQ(paints, view_->paints);  // nothing was shown, nothing to take away

  // The second press stops the timer still pending from the quick tap and starts it afresh.
  Press(50, 50);
  RunFor(500);
  paints = view_->paints;
  // Any drag, even one of 3 px, ends the pressed state, repainting once because the highlight was
  // shown; the release then has nothing to take away.
  Drag(50, 53);
  EXPECT_FALSE(view_->pressed());
  EXPECT_EQ(paints + 1, view_->paints);
  Release(50, 53);
  EXPECT_EQ(paints + 1, view_->paints);
}

}  // namespace
}  // namespace layout
