/*
 * Tests `Animation`, `SlideAnimation` and `ThrobAnimation` on a virtual clock, so timer ticks fire
 * at exact millisecond marks and whole runs can be compared as one string. Each fixture test
 * switches to the virtual clock in `SetUp` and back in `TearDown`. `RunFor` drives the message
 * loop until a posted `QuitTask` ends it. `LogDelegate` records each notification as
 * name@virtual-ms=value, with the value from `GetCurrentValue`, so a log shows both when frames
 * fire and what the tween produced.
 */
#include "app/animation.h"

#include <functional>
#include <memory>
#include <string>

#include "app/slide_animation.h"
#include "app/throb_animation.h"
#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"

namespace {

// Logs every notification with the virtual time and the current value.
class LogDelegate : public AnimationDelegate {
 public:
  void AnimationStarted(const Animation* a) override { Add("started", a); }
  void AnimationEnded(const Animation* a) override { Add("ended", a); }
  void AnimationProgressed(const Animation* a) override {
    Add("progressed", a);
    if (on_progress) on_progress(a);
  }
  void AnimationCanceled(const Animation* a) override { Add("canceled", a); }

  std::string log;
  std::function<void(const Animation*)> on_progress;

 private:
  // %.4g keeps four significant digits, so 1/6 logs as 0.1667 while 0.2 or 1 carry no trailing
  // zeros.
  void Add(const char* what, const Animation* a) {
    char line[64];
    snprintf(line, sizeof(line), "%s@%llu=%.4g ", what,
             static_cast<unsigned long long>(platform::VirtualNowMs()), a->GetCurrentValue());
    log += line;
  }
};

// A plain animation whose value is its state; Step is open to tests.
class LinearAnimation : public Animation {
 public:
  using Animation::Animation;
  using Animation::Step;
  void AnimateToState(double) override {}
};

class AnimationTest : public testing::Test {
 protected:
  // Starting virtual time at zero makes every logged time count from the start of the test.
  void SetUp() override { platform::UseVirtualClock(0, FILETIME{0, 0x01d00000}); }
  void TearDown() override { platform::UseRealClock(); }

  // Runs the loop until `ms` of virtual time have passed from now.
  void RunFor(int64_t ms) {
    // Ticks due before the quit run first. After `RunFor(50)` on 20 ms frames, the ticks at 20 and
    // 40 have fired.
    loop_.PostDelayedTask(FROM_HERE, new base::QuitTask, ms);
    loop_.Run();
  }

  base::MessageLoop loop_;
  LogDelegate delegate_;
};

// Each case goes through `FrameInterval` and `SetDuration`. 1000000/30 truncates to 33333 µs,
// rates above 100 are held at 10 ms, and a 5 ms duration is raised to one 20 ms frame.
TEST_F(AnimationTest, FrameIntervalAndDuration) {
  struct Case {
    int duration_ms, frame_rate;
    int64_t interval_us, duration_us;
  } cases[] = {
      {100, 50, 20000, 100000},
      {100, 200, 10000, 100000},  // at most 100 frames a second
      {100, 1000, 10000, 100000},
      {100, 30, 33333, 100000},
      {5, 50, 20000, 20000},  // never shorter than one frame
  };
  for (const Case& c : cases) {
    LinearAnimation a(c.duration_ms, c.frame_rate, nullptr);
    EXPECT_EQ(c.interval_us, a.frame_interval().InMicroseconds()) << c.frame_rate;
    EXPECT_EQ(c.duration_us, a.duration().InMicroseconds()) << c.duration_ms;
  }
}

TEST_F(AnimationTest, RunsToTheEndOnTheFrameTimer) {
  LinearAnimation a(100, 50, &delegate_);
  a.Start();
  EXPECT_TRUE(a.IsAnimating());
  // At 50 fps ticks fall at 20, 40 and so on, each state being elapsed/100 ms. The tick at 100
  // reaches 1 and `Step` stops with ended, so nothing more is logged before 200.
  RunFor(200);
  EXPECT_EQ(
      "started@0=0 progressed@20=0.2 progressed@40=0.4 progressed@60=0.6 progressed@80=0.8 "
      "progressed@100=1 ended@100=1 ",
      delegate_.log);
  EXPECT_FALSE(a.IsAnimating());
}

TEST_F(AnimationTest, StateFollowsElapsedTimeNotFrames) {
  LinearAnimation a(100, 50, nullptr);
  a.Start();
  RunFor(50);
  // At virtual 50 ms the state is 0.5 though only two ticks fired. Advancing 70 ms puts elapsed at
  // 120 ms, which clamps to 1.0 and stops the animation.
  a.Step();
  EXPECT_DOUBLE_EQ(0.5, a.GetCurrentValue());
  // A late frame jumps to the end.
  platform::AdvanceVirtualClock(70);
  a.Step();
  EXPECT_DOUBLE_EQ(1.0, a.GetCurrentValue());
  EXPECT_FALSE(a.IsAnimating());
}

TEST_F(AnimationTest, StopBeforeTheEndCancels) {
  LinearAnimation a(100, 50, &delegate_);
  a.Start();
  RunFor(50);
  a.Stop();
  // The second `Stop` finds the animation not running and logs nothing. canceled carries 0.4 from
  // the 40 ms tick because `Stop` does not recompute the state.
  a.Stop();
  EXPECT_EQ("started@0=0 progressed@20=0.2 progressed@40=0.4 canceled@50=0.4 ", delegate_.log);
  RunFor(100);  // the timer's pending tick does nothing
  EXPECT_EQ("started@0=0 progressed@20=0.2 progressed@40=0.4 canceled@50=0.4 ", delegate_.log);
}

TEST_F(AnimationTest, DestroyingARunningAnimationTellsNobody) {
  auto a = std::make_unique<LinearAnimation>(100, 50, &delegate_);
  a->Start();
  RunFor(30);
  // Destruction takes the timer with it, so the tick due at 40 never fires and neither canceled
  // nor ended appears.
  a.reset();
  RunFor(100);
  EXPECT_EQ("started@0=0 progressed@20=0.2 ", delegate_.log);
}

TEST_F(AnimationTest, CurrentValueBetweenTruncates) {
  class Fixed : public LinearAnimation {
   public:
    Fixed() : LinearAnimation(50, nullptr) {}
    double GetCurrentValue() const override { return 0.55; }
  } a;
  // 10 + 10 × 0.55 = 15.5 truncates to 15, and -10 + (-10) × 0.55 = -15.5 truncates toward zero to
  // -15. In the rects, height 0 + 2 × 0.55 = 1.1 gives 1.
  EXPECT_EQ(15, a.CurrentValueBetween(10, 20));
  EXPECT_EQ(-15, a.CurrentValueBetween(-10, -20));
  EXPECT_EQ(gfx::Rect(5, 15, 105, 1), a.CurrentValueBetweenRects(gfx::Rect(0, 10, 100, 0),
                                                                  gfx::Rect(10, 20, 110, 2)));
}

TEST(SlideAnimationTween, Curves) {
  struct Case {
    SlideAnimation::TweenType type;
    double state, value;
  } cases[] = {
      {SlideAnimation::NONE, 0.3, 0.3},
      {SlideAnimation::EASE_OUT, 0.5, 0.75},
      {SlideAnimation::EASE_IN, 0.5, 0.25},
      {SlideAnimation::EASE_IN_OUT, 0.25, 0.125},
      {SlideAnimation::EASE_IN_OUT, 0.75, 0.875},
      {SlideAnimation::FAST_IN_OUT, 0.0, 0.0},
      {SlideAnimation::FAST_IN_OUT, 0.5, 0.5},
      {SlideAnimation::FAST_IN_OUT, 1.0, 1.0},
      {SlideAnimation::EASE_OUT_SNAP, 1.0, 0.95},
      {static_cast<SlideAnimation::TweenType>(6), 0.5, 0.75},  // unknown: EASE_OUT
  };
  for (const Case& c : cases) {
    // `Tween` is static, so the curves are checked without any clock or loop.
    EXPECT_DOUBLE_EQ(c.value, SlideAnimation::Tween(c.type, c.state)) << c.type << " " << c.state;
  }
}

TEST_F(AnimationTest, SlideShowRuns120Milliseconds) {
  SlideAnimation slide(&delegate_);
  slide.SetTweenType(SlideAnimation::NONE);
  slide.Show();
  EXPECT_TRUE(slide.IsShowing());
  EXPECT_EQ(120000, slide.duration().InMicroseconds());
  RunFor(200);
  // With no tween, a 120 ms slide at 20 ms frames moves in steps of 1/6, and the sixth tick at 120
  // ms ends it.
  EXPECT_EQ(
      "started@0=0 progressed@20=0.1667 progressed@40=0.3333 progressed@60=0.5 "
      "progressed@80=0.6667 progressed@100=0.8333 progressed@120=1 ended@120=1 ",
      delegate_.log);
}

TEST_F(AnimationTest, SlideEaseOutHalfWay) {
  SlideAnimation slide(nullptr);
  slide.Show();
  slide.AnimateToState(0.5);
  EXPECT_DOUBLE_EQ(0.75, slide.GetCurrentValue());
}

TEST_F(AnimationTest, HideHalfWayReversesInProportionalTime) {
  SlideAnimation slide(&delegate_);
  slide.SetTweenType(SlideAnimation::EASE_IN);
  // The check matches at the 60 ms tick, where EASE_IN has brought the value to exactly 0.25.
  // `Hide` therefore starts from inside `AnimationProgressed`.
  delegate_.on_progress = [&slide](const Animation*) {
    if (slide.GetCurrentValue() == 0.25) slide.Hide();
  };
  slide.Show();
  RunFor(200);
  EXPECT_FALSE(slide.IsShowing());
  EXPECT_EQ(30000, slide.duration().InMicroseconds());  // 120 ms × 0.25
  // The hide's time base starts at 60 ms: 2/3 of its time at 80, done by 100.
  EXPECT_EQ(
      "started@0=0 progressed@20=0.02778 progressed@40=0.1111 progressed@60=0.25 "
      "progressed@80=0.1389 progressed@100=0 ended@100=0 ",
      delegate_.log);
}

TEST_F(AnimationTest, SlideWithoutDurationJumpsSilently) {
  SlideAnimation slide(&delegate_);
  slide.SetSlideDuration(0);
  slide.Show();
  // With a zero duration, the expectations require `Show` and `Hide` to set the value at once,
  // with no running timer and no delegate call.
  EXPECT_EQ(1.0, slide.GetCurrentValue());
  EXPECT_FALSE(slide.IsAnimating());
  slide.Hide();
  EXPECT_EQ(0.0, slide.GetCurrentValue());
  EXPECT_EQ("", delegate_.log);
}

TEST_F(AnimationTest, ResetToOneCountsAsShowing) {
  SlideAnimation slide(&delegate_);
  slide.Reset(1.0);
  EXPECT_TRUE(slide.IsShowing());
  slide.Show();
  // A slide reset to 1.0 already counts as shown, so `Show` starts nothing.
  EXPECT_FALSE(slide.IsAnimating());
  EXPECT_EQ(1.0, slide.GetCurrentValue());
  slide.Reset(0.5);
  EXPECT_FALSE(slide.IsShowing());
  EXPECT_EQ(0.5, slide.GetCurrentValue());
  EXPECT_EQ("", delegate_.log);
}

TEST_F(AnimationTest, ResetWhileRunningCancels) {
  SlideAnimation slide(&delegate_);
  slide.Show();
  RunFor(30);
  slide.Reset();
  EXPECT_EQ(0.0, slide.GetCurrentValue());
  // The default tween turns state 1/6 (20 of 120 ms) into 0.3056. `Reset` on a running slide
  // cancels it with that value before the value drops to 0.
  EXPECT_EQ("started@0=0 progressed@20=0.3056 canceled@30=0.3056 ", delegate_.log);
}

TEST_F(AnimationTest, ThrobKeepsItsOwnSlideDuration) {
  ThrobAnimation throb(&delegate_);
  throb.SetSlideDuration(200);
  // The throb keeps its own slide duration: `GetSlideDuration` still reports the slide's 120 ms
  // until `Show` applies 200. A base duration of 40 set directly is replaced by 200 again at
  // `Reset` and at `Hide`.
  EXPECT_EQ(120, throb.GetSlideDuration());  // the slide's, until the next slide
  throb.Show();
  EXPECT_EQ(200, throb.GetSlideDuration());
  EXPECT_EQ(200000, throb.duration().InMicroseconds());
  throb.SlideAnimation::SetSlideDuration(40);
  throb.Reset();
  EXPECT_EQ(200, throb.GetSlideDuration());
  throb.Reset(1.0);
  throb.Hide();
  EXPECT_EQ(200000, throb.duration().InMicroseconds());
}

}  // namespace
