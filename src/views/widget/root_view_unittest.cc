/*
 * Tests the root view's paint merging, urgent paints and paint clipping, pen dispatch through a
 * parent that watches its descendants' presses, hover enter and exit, key and wheel routing, focus
 * clearing on removal, and replacing the contents view. RootViewTest builds a 240x320 TestWidget
 * with a plain contents view and runs the queued tasks before each test starts. MouseDispatchTest
 * adds a draggable parent and a clickable child on top of that fixture. ScreenPaintTest paints a
 * 200x200 window with real surfaces, saves the screen as PNG and checks the colours of chosen
 * pixels.
 */
#include "views/widget/root_view.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/task.h"
#include <fstream>
#include <iterator>

#include "app/gfx/codec/png_codec.h"
#include "base/test_tasks.h"
#include "gfx_kit/sk_bitmap.h"
#include "gtest/gtest.h"
#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"
#include "views/background.h"
#include "views/focus/focus_manager.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

class RootViewTest : public testing::Test {
 protected:
  RootViewTest() : widget_(gfx::Rect(0, 0, 240, 320)) {
    contents_ = new View;
    widget_.SetContentsView(contents_);
    // The queued tasks include the paint task posted while the contents were set, so each test
    // starts with no pending paint and a baseline paint count.
    RunPendingTasks();
  }

  RootView* root() { return widget_.GetRootView(); }
  void RunPendingTasks() {
    // The quit task goes behind everything already queued, so Run returns only after those earlier
    // tasks, such as a posted paint task, have run.
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }

  base::MessageLoopForUI loop_;
  TestWidget widget_;
  View* contents_;
};

// Bounds are in the parent's coordinates. Tests that later take the view out of the tree delete it
// themselves.
View* AddChild(View* parent, int x, int y, int w, int h) {
  View* child = new View;
  child->SetBounds(x, y, w, h);
  parent->AddChildView(child);
  return child;
}

// Both children sit at the contents' origin, which is the root's origin. The union of
// (10,10,20,20) and (100,200,30,40) spans x 10..130 and y 10..240, giving (10,10,120,230). Only
// the first request posts the task.
TEST_F(RootViewTest, RequestsBeforeThePaintTaskMergeIntoOnePaint) {
  const size_t paints_before = widget_.paints().size();
  View* a = AddChild(contents_, 10, 10, 20, 20);
  View* b = AddChild(contents_, 100, 200, 30, 40);
  a->SchedulePaintAll();
  EXPECT_TRUE(root()->HasPendingPaintTask());
  b->SchedulePaintAll();
  EXPECT_EQ(gfx::Rect(10, 10, 120, 230), root()->GetScheduledPaintRect());
  // Neither request is urgent, so NeedsPainting(true) is false while NeedsPainting(false) is true.
  EXPECT_TRUE(root()->NeedsPainting(false));
  EXPECT_FALSE(root()->NeedsPainting(true));
  RunPendingTasks();
  ASSERT_EQ(paints_before + 1, widget_.paints().size());
  EXPECT_EQ(gfx::Rect(10, 10, 120, 230), widget_.paints().back());
  EXPECT_FALSE(root()->HasPendingPaintTask());
  EXPECT_FALSE(root()->NeedsPainting(false));
}

// Names the colour of a decoded screen pixel: the primaries, white, black.
char ColorAt(const SkBitmap& screen, int x, int y) {
  // The shifts assume red in bits 16-23, green in 8-15 and blue in 0-7, and each channel counts as
  // on above 0x80. Any mix other than the five listed, such as red with green, gives '?'.
  const uint32_t pixel = *screen.getAddr32(x, y);
  const bool r = ((pixel >> 16) & 0xFF) > 0x80;
  const bool g = ((pixel >> 8) & 0xFF) > 0x80;
  const bool b = (pixel & 0xFF) > 0x80;
  if (r && g && b) return 'W';
  if (r && !g && !b) return 'R';
  if (!r && g && !b) return 'G';
  if (!r && !g && b) return 'B';
  if (!r && !g && !b) return 'K';
  return '?';
}

// Saves the screen as PNG and reads the file back. The file is the
// process's own: the suite's tests run side by side.
bool SaveAndReadScreen(SkBitmap* screen) {
  // The process id in the name keeps parallel test processes from overwriting each other's file.
  // The file is removed once it has been read, and a failed save or decode returns false.
  const std::string path =
      testing::TempDir() + "views_root_view_screen_" + std::to_string(getpid()) + ".png";
  if (!platform::SaveScreenPng(path)) return false;
  std::ifstream file(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return gfx::PNGCodec::Decode(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                               screen);
}

class ScreenPaintTest : public testing::Test {
 protected:
  ScreenPaintTest() {
    // The widget is made only after the screen and its window surfaces are set up, and the
    // screenshot checks read those surfaces back.
    platform::InitScreen();
    platform::InstallWindowSurfaces();
    widget_ = std::make_unique<TestWidget>(gfx::Rect(0, 0, 200, 200));
    contents_ = new View;
    contents_->SetBackground(Background::CreateSolidBackground(SK_ColorWHITE));
    widget_->SetContentsView(contents_);
  }

  void RunUntilIdle() {
    loop_.PostTask(FROM_HERE, new base::QuitTask);
    loop_.Run();
  }

  // A new view starts white like the contents, so it shows its colour only after a later
  // background change has been repainted.
  View* AddColored(int x, int y, int w, int h) {
    View* view = AddChild(contents_, x, y, w, h);
    view->SetBackground(Background::CreateSolidBackground(SK_ColorWHITE));
    return view;
  }

  base::MessageLoopForUI loop_;
  std::unique_ptr<TestWidget> widget_;
  View* contents_;
};

TEST_F(ScreenPaintTest, TwoRequestsBeforeTheTaskPaintBothAreasOnce) {
  View* a = AddColored(10, 10, 20, 20);
  View* b = AddColored(60, 60, 20, 20);
  View* elsewhere = AddColored(150, 150, 20, 20);
  // This flushes the first paint of the tree, so the counts taken next are the baseline for the
  // scheduled paint.
  RunUntilIdle();
  const size_t paints = widget_->paints().size();
  const int wm_paints = widget_->wm_paints();

  a->SetBackground(Background::CreateSolidBackground(SK_ColorRED));
  b->SetBackground(Background::CreateSolidBackground(SK_ColorGREEN));
  // Changed but not scheduled: the screen must keep its old colour.
  elsewhere->SetBackground(Background::CreateSolidBackground(SK_ColorBLUE));
  a->SchedulePaintAll();
  b->SchedulePaintAll();
  RunUntilIdle();

  // One paint and one WM_PAINT prove the two requests were merged and painted together.
  EXPECT_EQ(paints + 1, widget_->paints().size());
  EXPECT_EQ(wm_paints + 1, widget_->wm_paints());
  SkBitmap screen;
  ASSERT_TRUE(SaveAndReadScreen(&screen));
  EXPECT_EQ('R', ColorAt(screen, 15, 15));
  EXPECT_EQ('G', ColorAt(screen, 65, 65));
  // The union of a and b spans (10,10) to (80,80), so (45,45) is repainted but lies in no child
  // and stays the contents' white. The blue view at (150,150) lies outside the union, so it keeps
  // its old white.
  EXPECT_EQ('W', ColorAt(screen, 45, 45));  // Inside the union, repainted as before.
  EXPECT_EQ('W', ColorAt(screen, 155, 155));
  EXPECT_EQ('K', ColorAt(screen, 205, 205));  // Outside the window.
}

TEST_F(ScreenPaintTest, AnUrgentRequestIsPaintedRightAfterTheCurrentMessage) {
  View* a = AddColored(10, 10, 20, 20);
  RunUntilIdle();
  const size_t paints = widget_->paints().size();
  // The first message asks for an urgent paint; the second, queued behind
  // it, finds it painted already.
  size_t paints_seen_by_next_message = 0;
  bool task_pending_after_request = true;
  // The hook runs inside the widget's message handling. This lets the test request the paint and
  // read the paint count at two exact points in the message order.
  widget_->on_message = [&](UINT message) {
    if (message == WM_APP) {
      a->SetBackground(Background::CreateSolidBackground(SK_ColorRED));
      // The rect is in a's coordinates, so it covers root (10,10,20,20), the whole of a. Being
      // urgent, it must be painted without posting a task.
      a->SchedulePaintRect(gfx::Rect(0, 0, 20, 20), true);
      task_pending_after_request = widget_->GetRootView()->HasPendingPaintTask();
    } else if (message == WM_APP + 1) {
      paints_seen_by_next_message = widget_->paints().size();
    }
  };
  PostMessageW(widget_->GetNativeView(), WM_APP, 0, 0);
  // Both messages are posted in order, so WM_APP+1 is handled only after WM_APP, and the urgent
  // paint has to land between the two.
  PostMessageW(widget_->GetNativeView(), WM_APP + 1, 0, 0);
  RunUntilIdle();
  EXPECT_FALSE(task_pending_after_request);
  EXPECT_EQ(paints + 1, paints_seen_by_next_message);
  SkBitmap screen;
  ASSERT_TRUE(SaveAndReadScreen(&screen));
  EXPECT_EQ('R', ColorAt(screen, 15, 15));
}

// An urgent request posts no task. A later non-urgent request joins the urgent area, so it also
// posts none and the area stays urgent until ClearPaintRect empties it.
TEST_F(RootViewTest, UrgentRequestsPostNoTaskAndMakeLaterOnesUrgent) {
  View* a = AddChild(contents_, 10, 10, 20, 20);
  a->SchedulePaintRect(gfx::Rect(0, 0, 5, 5), true);
  EXPECT_FALSE(root()->HasPendingPaintTask());
  EXPECT_TRUE(root()->NeedsPainting(true));
  a->SchedulePaintAll();
  EXPECT_FALSE(root()->HasPendingPaintTask());
  EXPECT_TRUE(root()->NeedsPainting(true));
  root()->ClearPaintRect();
  EXPECT_FALSE(root()->NeedsPainting(false));
}

TEST_F(RootViewTest, AHiddenViewSchedulesNothing) {
  View* a = AddChild(contents_, 10, 10, 20, 20);
  a->SetVisible(false);
  // Hiding the view may itself schedule a paint. Clearing the area afterwards leaves only the
  // hidden view's own request to check.
  root()->ClearPaintRect();
  a->SchedulePaintAll();
  EXPECT_FALSE(root()->NeedsPainting(false));
}

TEST_F(RootViewTest, TheConstrainedPaintRectStaysInsideTheRoot) {
  // The root spans 240x320, so x 200..300 is cut to 200..240 (width 40) and y 300..400 is cut to
  // 300..320 (height 20).
  root()->SchedulePaint(gfx::Rect(200, 300, 100, 100), false);
  EXPECT_EQ(gfx::Rect(200, 300, 40, 20), root()->GetConstrainedPaintRect());
}

// A kinetic scroll view as the layout engine makes one: it watches its
// descendants' presses and turns a vertical move of more than 12 pixels
// into a scroll.
class FakeDraggableView : public View {
 public:
  // Wanting descendant mouse events makes the root send this view the global press, drag and
  // release of any press in its subtree.
  explicit FakeDraggableView(std::string* log) : log_(log) { SetWantsDescendantMouse(true); }
  const char* GetClassName() const override { return "draggable_viewex"; }
  void OnGlobalMousePressed(const MouseEvent& e) override {
    start_y_ = e.y();
    *log_ += "gpress ";
  }
  void OnGlobalMouseDragged(const MouseEvent& e) override {
    *log_ += "gdrag ";
    // In the scroll test the press is at y 70. The drag to 80 differs by 10 and does nothing; the
    // drag to 90 differs by 20, which is over 12, so it sets the scrolling mark.
    if (std::abs(e.y() - start_y_) > 12) GetRootView()->SetScrolling(true);
  }
  void OnGlobalMouseReleased(const MouseEvent&) override { *log_ += "grelease "; }

 private:
  std::string* log_;
  int start_y_ = 0;
};

class ClickView : public View {
 public:
  explicit ClickView(std::string* log) : log_(log) {}
  bool OnMousePressed(const MouseEvent& e) override {
    *log_ += "press(" + std::to_string(e.x()) + "," + std::to_string(e.y()) + ") ";
    return true;
  }
  bool OnMouseDragged(const MouseEvent&) override {
    *log_ += "drag ";
    return true;
  }
  void OnMouseReleased(const MouseEvent& e, bool canceled) override {
    *log_ += canceled ? "cancel " : "release ";
    // A click counts only when the release is not canceled, no scroll took over (InDrag), and the
    // release point, in this view's coordinates, hits the view.
    if (!canceled && !InDrag() && HitTest(e.location())) ++clicks;
  }
  int clicks = 0;

 private:
  std::string* log_;
};

class MouseDispatchTest : public RootViewTest {
 protected:
  // The draggable view sits at root y 40 and the button at (20,20) inside it, so the button covers
  // root (20,60)-(120,160). Root (50,70) is button-local (30,10).
  MouseDispatchTest() {
    draggable_ = new FakeDraggableView(&log_);
    draggable_->SetBounds(0, 40, 240, 280);
    contents_->AddChildView(draggable_);
    button_ = new ClickView(&log_);
    button_->SetBounds(20, 20, 100, 100);
    draggable_->AddChildView(button_);
  }

  void Press(int x, int y, int flags = Event::EF_LEFT_BUTTON_DOWN) {
    root()->OnMousePressed(MouseEvent(Event::ET_MOUSE_PRESSED, x, y, flags));
  }
  void Drag(int x, int y) {
    root()->OnMouseDragged(MouseEvent(Event::ET_MOUSE_DRAGGED, x, y, Event::EF_LEFT_BUTTON_DOWN));
  }
  void Release(int x, int y) {
    root()->OnMouseReleased(
        MouseEvent(Event::ET_MOUSE_RELEASED, x, y, Event::EF_LEFT_BUTTON_DOWN), false);
  }

  std::string log_;
  FakeDraggableView* draggable_;
  ClickView* button_;
};

TEST_F(MouseDispatchTest, APressAndReleaseClickOnce) {
  Press(50, 70);
  Release(50, 70);
  // The global view hears each step before the pressed view does: gpress before press, and
  // grelease before release.
  EXPECT_EQ("gpress press(30,10) grelease release ", log_);
  EXPECT_EQ(1, button_->clicks);
}

TEST_F(MouseDispatchTest, AScrollOfTwentyPixelsUnderADraggableParentDoesNotClick) {
  Press(50, 70);
  Drag(50, 80);
  Drag(50, 90);
  Release(50, 90);
  EXPECT_EQ("gpress press(30,10) gdrag drag gdrag drag grelease release ", log_);
  EXPECT_EQ(0, button_->clicks);
  // The release still reached the button, but InDrag blocked the click; the mark stays set until
  // the next press.
  EXPECT_TRUE(root()->IsScrolling());
  // The next press clears the scrolling mark.
  Press(50, 70);
  EXPECT_FALSE(root()->IsScrolling());
  Release(50, 70);
  EXPECT_EQ(1, button_->clicks);
}

TEST_F(MouseDispatchTest, GlobalViewsTakeThePressEvenWhenNoViewHandlesIt) {
  // Root (200,300) is draggable-local (200,260), outside the button. No view takes the press, yet
  // the global view gets it and the press counts as handled.
  Press(200, 300);
  EXPECT_EQ("gpress ", log_);
  EXPECT_TRUE(root()->OnMousePressed(
      MouseEvent(Event::ET_MOUSE_PRESSED, 200, 300, Event::EF_LEFT_BUTTON_DOWN)));
  Release(200, 300);
  EXPECT_EQ("gpress gpress grelease ", log_);
}

TEST_F(MouseDispatchTest, AReleaseOutsideStillGoesToThePressedView) {
  Press(50, 70);
  // The release outside still goes to the pressed view, but its HitTest fails, so no click is
  // counted.
  Release(230, 310);
  EXPECT_EQ("gpress press(30,10) grelease release ", log_);
  EXPECT_EQ(0, button_->clicks);
}

TEST_F(MouseDispatchTest, ADisabledViewSwallowsThePress) {
  // With the button disabled and the draggable view no longer watching, nobody logs anything. The
  // press over the disabled button is still reported as handled.
  button_->SetEnabled(false);
  draggable_->SetWantsDescendantMouse(false);
  EXPECT_TRUE(root()->OnMousePressed(
      MouseEvent(Event::ET_MOUSE_PRESSED, 50, 70, Event::EF_LEFT_BUTTON_DOWN)));
  Release(50, 70);
  EXPECT_EQ("", log_);
}

TEST_F(MouseDispatchTest, ANonClientPressIsNotHandled) {
  // A non-client press is not dispatched at all, not even to global views, and it returns false.
  EXPECT_FALSE(root()->OnMousePressed(MouseEvent(
      Event::ET_MOUSE_PRESSED, 50, 70, Event::EF_LEFT_BUTTON_DOWN | Event::EF_IS_NON_CLIENT)));
  EXPECT_EQ("", log_);
}

class FlagsView : public View {
 public:
  bool OnMousePressed(const MouseEvent& e) override {
    flags.push_back(e.GetFlags());
    return true;
  }
  std::vector<int> flags;
};

TEST_F(MouseDispatchTest, ADoubleClickOnAnotherViewLosesItsFlag) {
  FlagsView* other = new FlagsView;
  other->SetBounds(130, 20, 50, 50);
  draggable_->AddChildView(other);
  const int dbl = Event::EF_LEFT_BUTTON_DOWN | Event::EF_IS_DOUBLE_CLICK;
  Press(50, 70);
  Release(50, 70);
  // The last click went to the button, so a double-click flag on a press over another view is
  // stripped. The second double-click follows a click on that same view and keeps its flag.
  Press(150, 70, dbl);
  Release(150, 70);
  Press(150, 70, dbl);
  ASSERT_EQ(2u, other->flags.size());
  EXPECT_EQ(Event::EF_LEFT_BUTTON_DOWN, other->flags[0]);
  EXPECT_EQ(dbl, other->flags[1]);
}

// After the pressed view is removed, the drag and release still reach the global view but no
// longer the deleted button.
TEST_F(MouseDispatchTest, RemovingThePressedViewDropsTheSequence) {
  Press(50, 70);
  draggable_->RemoveChildView(button_);
  delete button_;
  Drag(50, 80);
  Release(50, 80);
  EXPECT_EQ("gpress press(30,10) gdrag grelease ", log_);
}

TEST_F(MouseDispatchTest, ALostCaptureCancelsThePress) {
  Press(50, 70);
  // A lost capture ends the sequence as a canceled release: grelease first, then release with
  // canceled set.
  root()->ProcessMouseDragCanceled();
  EXPECT_EQ("gpress press(30,10) grelease cancel ", log_);
}

class HoverView : public View {
 public:
  explicit HoverView(std::string* log) : log_(log) {}
  void OnMouseEntered(const MouseEvent&) override { *log_ += "enter "; }
  void OnMouseExited(const MouseEvent&) override { *log_ += "exit "; }
  void OnMouseMoved(const MouseEvent& e) override {
    *log_ += "move(" + std::to_string(e.x()) + ") ";
  }

 private:
  std::string* log_;
};

class NamedHoverView : public View {
 public:
  NamedHoverView(const std::string& name, std::string* log) : name_(name), log_(log) {}
  void OnMouseEntered(const MouseEvent&) override { *log_ += name_ + ":enter "; }
  void OnMouseExited(const MouseEvent&) override { *log_ += name_ + ":exit "; }
  void OnMouseMoved(const MouseEvent& e) override {
    *log_ += name_ + ":move(" + std::to_string(e.x()) + ") ";
  }

 private:
  std::string name_;
  std::string* log_;
};

TEST_F(RootViewTest, MovingInAndOutSendsEnterAndExit) {
  std::string log;
  HoverView* view = new HoverView(&log);
  view->SetBounds(10, 10, 20, 20);
  contents_->AddChildView(view);
  // The view sits at root (10,10), so root x 15 and 16 arrive as local x 5 and 6.
  root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 15, 15, 0));
  root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 16, 15, 0));
  // Over the disabled contents the first enabled view is the root itself.
  contents_->SetEnabled(false);
  // The root takes (100,100), so the view gets exit. Back at (15,15) the view itself is still
  // enabled, so it gets enter even under disabled contents.
  root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 100, 100, 0));
  root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 15, 15, 0));
  root()->ProcessMouseExited();
  EXPECT_EQ("enter move(5) move(6) exit enter move(5) exit ", log);
}

// A move goes to the view under the pointer or, when that one is
// disabled, to its nearest enabled ancestor: never to a disabled view.
TEST_F(RootViewTest, AMoveOverADisabledViewGoesToItsNearestEnabledAncestor) {
  const struct {
    const char* what;
    // Outer is at root (10,10), middle at (11,11) and inner at (12,12). The move at root x 13
    // arrives as local x 1, 2 or 3 at inner, middle or outer.
    int disabled_levels;  // how many views up from the innermost are disabled
    const char* expected;
  } cases[] = {
      {"nothing disabled", 0, "inner:enter inner:move(1) inner:exit "},
      {"inner disabled", 1, "middle:enter middle:move(2) middle:exit "},
      {"inner and middle disabled", 2, "outer:enter outer:move(3) outer:exit "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string log;
    View* outer = new NamedHoverView("outer", &log);
    outer->SetBounds(10, 10, 100, 100);
    contents_->AddChildView(outer);
    View* middle = new NamedHoverView("middle", &log);
    middle->SetBounds(1, 1, 50, 50);
    outer->AddChildView(middle);
    View* inner = new NamedHoverView("inner", &log);
    inner->SetBounds(1, 1, 20, 20);
    middle->AddChildView(inner);
    View* chain[] = {inner, middle, outer};
    for (int i = 0; i < c.disabled_levels; ++i) chain[i]->SetEnabled(false);
    root()->OnMouseMoved(MouseEvent(Event::ET_MOUSE_MOVED, 13, 13, 0));
    root()->ProcessMouseExited();
    EXPECT_EQ(c.expected, log);
    // The subtree is removed and deleted after each case, so the next case builds on an empty
    // contents view.
    contents_->RemoveChildView(outer);
    delete outer;
  }
}

class KeyView : public View {
 public:
  KeyView(const std::string& name, std::string* log, bool consume)
      : name_(name), log_(log), consume_(consume) {}
  bool OnKeyPressed(const KeyEvent&) override {
    *log_ += name_ + " ";
    return consume_;
  }
  bool OnMouseWheel(const MouseWheelEvent&) override {
    *log_ += name_ + ".wheel ";
    return consume_;
  }

 private:
  std::string name_;
  std::string* log_;
  bool consume_;
};

TEST_F(RootViewTest, AKeyWithoutFocusFocusesTheViewAtTheCentreAndClimbs) {
  std::string log;
  KeyView* outer = new KeyView("outer", &log, true);
  outer->SetBounds(0, 0, 240, 320);
  contents_->AddChildView(outer);
  KeyView* inner = new KeyView("inner", &log, false);
  inner->SetBounds(100, 140, 40, 40);
  inner->SetFocusable(true);
  outer->AddChildView(inner);
  // With nothing focused, the key focuses the view at the root's centre, (120,160), which lies in
  // inner at (100..140, 140..180). Inner does not consume the key, so it climbs to outer, which
  // does.
  KeyEvent key(Event::ET_KEY_PRESSED, 'A', 0, 1, 0);
  EXPECT_TRUE(root()->ProcessKeyEvent(key));
  EXPECT_EQ(inner, widget_.GetFocusManager()->GetFocusedView());
  // The wheel follows the same path from the focused view up: inner declines and outer consumes.
  EXPECT_TRUE(root()->ProcessMouseWheelEvent(MouseWheelEvent(120, 0, 0, 0)));
  EXPECT_EQ("inner outer inner.wheel outer.wheel ", log);

  // A focused view that lies outside the root counts as none.
  inner->SetBounds(300, 140, 40, 40);
  EXPECT_EQ(nullptr, root()->GetFocusedView());
  EXPECT_FALSE(root()->ProcessMouseWheelEvent(MouseWheelEvent(120, 0, 0, 0)));
}

TEST_F(RootViewTest, RemovingTheFocusedViewClearsTheFocus) {
  View* view = AddChild(contents_, 10, 10, 20, 20);
  view->SetFocusable(true);
  view->RequestFocus();
  EXPECT_EQ(view, widget_.GetFocusManager()->GetFocusedView());
  contents_->RemoveChildView(view);
  EXPECT_EQ(nullptr, widget_.GetFocusManager()->GetFocusedView());
  delete view;
}

// However the focused view is placed when it (or an ancestor) leaves the
// tree, nothing stays focused: also a view the root would not count as
// focused, hidden, empty or outside the root.
TEST_F(RootViewTest, AFocusedViewThatLeavesTheTreeLeavesNothingFocused) {
  enum Removed { kTheView, ItsParent };
  const struct {
    const char* what;
    gfx::Rect bounds;
    bool visible;
    Removed removed;
  } cases[] = {
      {"shown", gfx::Rect(10, 10, 20, 20), true, kTheView},
      {"hidden", gfx::Rect(10, 10, 20, 20), false, kTheView},
      {"empty", gfx::Rect(10, 10, 0, 0), true, kTheView},
      {"outside the root", gfx::Rect(300, 10, 20, 20), true, kTheView},
      {"its parent removed", gfx::Rect(10, 10, 20, 20), true, ItsParent},
      {"hidden, its parent removed", gfx::Rect(10, 10, 20, 20), false, ItsParent},
  };
  FocusManager* focus_manager = widget_.GetFocusManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    View* parent = AddChild(contents_, 0, 0, 240, 320);
    View* view = AddChild(parent, 0, 0, 1, 1);
    view->SetFocusable(true);
    // Focus is taken while the view is a shown 1x1, so it is accepted. The case's bounds and
    // visibility come afterwards, and the check below confirms the focus manager still holds the
    // view.
    view->RequestFocus();
    ASSERT_EQ(view, focus_manager->GetFocusedView());
    view->SetBounds(c.bounds.x(), c.bounds.y(), c.bounds.width(), c.bounds.height());
    view->SetVisible(c.visible);
    ASSERT_EQ(view, focus_manager->GetFocusedView());
    // In the ItsParent cases the view stays inside the parent, so removing the parent is what has
    // to clear the focus.
    if (c.removed == kTheView) {
      parent->RemoveChildView(view);
      EXPECT_EQ(nullptr, focus_manager->GetFocusedView());
      delete view;
    }
    contents_->RemoveChildView(parent);
    EXPECT_EQ(nullptr, focus_manager->GetFocusedView());
    delete parent;
  }
}

TEST_F(RootViewTest, ReplacingTheContentsDeletesTheOldOnes) {
  View* replacement = new View;
  widget_.SetContentsView(replacement);
  // The root keeps a single child, the replacement, which is sized to the whole root.
  EXPECT_EQ(1, root()->GetChildViewCount());
  EXPECT_EQ(replacement, root()->GetChildViewAt(0));
  EXPECT_EQ(gfx::Rect(0, 0, 240, 320), replacement->GetBounds());
  // The fixture's pointer is moved to the replacement, because the old contents view is deleted by
  // the replacement.
  contents_ = replacement;
}

}  // namespace
}  // namespace views
