// A test fixture for widgets driven by the pen: a 240x320 test widget on a UI
// loop under the virtual clock, pen events given to its root view in root
// coordinates, and the loop run for an exact stretch of virtual time so that
// timers fire at known ticks.
#ifndef WUZO_LAYOUT_PEN_FIXTURE_H_
#define WUZO_LAYOUT_PEN_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>

#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "platform/kernel/clock.h"
#include "views/widget/test_widget.h"

namespace layout {

class PenFixture : public testing::Test {
 protected:
  static constexpr DWORD kStartTick = 100000;

  void SetUp() override {
    platform::UseVirtualClock(kStartTick, FILETIME{});
    widget_ = std::make_unique<views::TestWidget>(gfx::Rect(0, 0, 240, 320));
    contents_ = new views::View;
    widget_->SetContentsView(contents_);
  }
  void TearDown() override {
    widget_.reset();
    platform::UseRealClock();
  }

  views::RootView* root() { return widget_->GetRootView(); }
  void Press(int x, int y, int flags = views::Event::EF_LEFT_BUTTON_DOWN) {
    root()->OnMousePressed(views::MouseEvent(views::Event::ET_MOUSE_PRESSED, x, y, flags));
  }
  void Drag(int x, int y, int flags = views::Event::EF_LEFT_BUTTON_DOWN) {
    root()->OnMouseDragged(views::MouseEvent(views::Event::ET_MOUSE_DRAGGED, x, y, flags));
  }
  void Release(int x, int y, int flags = views::Event::EF_LEFT_BUTTON_DOWN) {
    root()->OnMouseReleased(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, x, y, flags),
                            false);
  }
  // Runs the UI loop until `ms` of virtual time have passed.
  void RunFor(int64_t ms) {
    loop_.PostDelayedTask(FROM_HERE, new base::QuitTask, ms);
    loop_.Run();
  }
  // Moves the virtual clock without running anything.
  void Advance(int64_t ms) { platform::AdvanceVirtualClock(ms); }

  base::MessageLoopForUI loop_;
  std::unique_ptr<views::TestWidget> widget_;
  views::View* contents_ = nullptr;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_PEN_FIXTURE_H_
