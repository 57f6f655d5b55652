/*
 * Exercises View's tree rules: the order of hierarchy, bounds and visibility notifications, child
 * ownership and deletion, layout delegation, coordinate conversion and hit testing, mouse press
 * and drag routing, context menus, the sibling focus chain, accelerator registration and
 * visible-bounds notification. Helper views append to a shared string log or bump counters. Most
 * tests compare the exact log, so any change in notification order shows up as a text mismatch.
 * Tests that need a focus manager or screen coordinates build a TestWidget inside a UI message
 * loop.
 */
#include "views/view.h"

#include <string>
#include <vector>

#include "base/message_loop.h"
#include "gtest/gtest.h"
#include "views/fill_layout.h"
#include "views/layout_manager.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

// Records hierarchy changes and bounds notifications as text.
class LoggingView : public View {
 public:
  // The log string is not owned; the tests declare it before the views that write to it, so it
  // outlives them.
  LoggingView(const std::string& name, std::string* log) : name_(name), log_(log) {}
  // Each entry reads owner, + or -, parent name, slash, child name, so r+a/b means r heard that b
  // was added under a.
  void ViewHierarchyChanged(bool is_add, View* parent, View* child) override {
    *log_ += name_ + (is_add ? "+" : "-") + Name(parent) + "/" + Name(child) + " ";
  }
  void DidChangeBounds(const gfx::Rect& previous, const gfx::Rect& current) override {
    *log_ += name_ + ".bounds ";
    // Chains to View so the base handling still runs after logging.
    View::DidChangeBounds(previous, current);
  }
  void VisibilityChanged(View* starting_from, bool is_visible) override {
    *log_ += name_ + ".vis(" + Name(starting_from) + (is_visible ? ",1) " : ",0) ");
  }
  // Views that are not LoggingViews, such as plain View parents, print as ?.
  static std::string Name(View* view) {
    LoggingView* logging = dynamic_cast<LoggingView*>(view);
    return logging ? logging->name_ : "?";
  }

 private:
  std::string name_;
  std::string* log_;
};

// Logs Layout calls and child additions and removals. Its fixed preferred size of 7 by 9 lets
// tests see View forward size queries to the manager.
class RecordingLayout : public LayoutManager {
 public:
  explicit RecordingLayout(std::string* log) : log_(log) {}
  void Layout(View*) override { *log_ += "layout "; }
  gfx::Size GetPreferredSize(View*) override { return gfx::Size(7, 9); }
  void ViewAdded(View*, View* view) override { *log_ += "added:" + LoggingView::Name(view) + " "; }
  void ViewRemoved(View*, View* view) override {
    *log_ += "removed:" + LoggingView::Name(view) + " ";
  }

 private:
  std::string* log_;
};

// A scrolling container as the layout engine writes one.
class ScrollHost : public View {
 public:
  // Records which child asked, so the test can see which requests reach the host.
  void ChildContentsSizeChanged(View* child) override { asked.push_back(child); }
  std::vector<View*> asked;
};

TEST(ViewTest, ScrollRectToVisibleAsksOnlyTheDirectParent) {
  ScrollHost host;
  auto* child = new View;
  auto* grandchild = new View;
  host.AddChildView(child);
  child->AddChildView(grandchild);
  // child's parent is host, so this records child.
  child->ScrollRectToVisible();
  grandchild->ScrollRectToVisible();  // its parent is a plain view: nothing happens
  host.ScrollRectToVisible();         // no parent
  // Called on the host directly, so grandchild is recorded although it is not a direct child.
  host.ScrollChildRectToVisible(grandchild);
  EXPECT_EQ(std::vector<View*>({child, grandchild}), host.asked);
}

TEST(ViewTest, AddingTellsAncestorsFirstThenTheSubtreeDeepestFirst) {
  std::string log;
  LoggingView root("r", &log);
  LoggingView* a = new LoggingView("a", &log);
  root.AddChildView(a);
  LoggingView* b = new LoggingView("b", &log);
  LoggingView* c = new LoggingView("c", &log);
  b->AddChildView(c);
  log.clear();

  // Ancestors hear first, from the new parent a up to r. The added subtree follows, deepest first,
  // so c comes before b. Linking c under b earlier was cleared from the log.
  a->AddChildView(b);
  EXPECT_EQ("a+a/b r+a/b c+a/b b+a/b ", log);

  log.clear();
  root.RemoveChildView(a);
  // Every view of the removed subtree, deepest first, is reported to itself
  // and each of its ancestors.
  EXPECT_EQ("c-r/c b-r/c a-r/c r-r/c b-r/b a-r/b r-r/b a-r/a r-r/a ", log);
  EXPECT_EQ(nullptr, a->GetParent());
  // Removal leaves a without an owner, so the test frees it.
  delete a;
}

TEST(ViewTest, AddingToAnotherParentRemovesItThereFirst) {
  std::string log;
  View first;
  View second;
  first.SetLayoutManager(new RecordingLayout(&log));
  LoggingView* child = new LoggingView("c", &log);
  first.AddChildView(child);
  log.clear();
  // The child hears its removal from first (a plain view, so ?), and first's layout manager is
  // told. Then the child hears its addition; second has no layout manager, so there is no added:
  // entry.
  second.AddChildView(child);
  EXPECT_EQ("c-?/c removed:c c+?/c ", log);
  EXPECT_EQ(0, first.GetChildViewCount());
  EXPECT_EQ(&second, child->GetParent());
}

TEST(ViewTest, AChildAddedAtIndexZeroPaintsFirstAndIsHitLast) {
  View parent;
  parent.SetBounds(0, 0, 100, 100);
  View* later = new View;
  View* first = new View;
  later->SetBounds(0, 0, 50, 50);
  first->SetBounds(0, 0, 50, 50);
  parent.AddChildView(later);
  // Index 0 places first ahead of later in child order; hit testing prefers the later child where
  // they overlap.
  parent.AddChildViewAt(0, first);
  EXPECT_EQ(first, parent.GetChildViewAt(0));
  EXPECT_EQ(later, parent.GetViewForPoint(gfx::Point(10, 10)));
  // An index past the end gives nullptr.
  EXPECT_EQ(nullptr, parent.GetChildViewAt(2));
  later->SetVisible(false);
  // Hidden views are skipped by hit testing, and a point over no child returns the parent itself.
  EXPECT_EQ(first, parent.GetViewForPoint(gfx::Point(10, 10)));
  EXPECT_EQ(&parent, parent.GetViewForPoint(gfx::Point(60, 10)));
}

TEST(ViewTest, DeletingAnAttachedViewLeavesItsParent) {
  std::string log;
  View parent;
  parent.SetLayoutManager(new RecordingLayout(&log));
  View* keep = new View;
  LoggingView* doomed = new LoggingView("d", &log);
  parent.AddChildView(doomed);
  parent.AddChildView(keep);
  log.clear();
  // Deleting the child detaches it: the parent's count drops, the layout manager is told, and
  // keep's focus-chain link to it is cleared.
  delete doomed;
  EXPECT_EQ(1, parent.GetChildViewCount());
  EXPECT_EQ(keep, parent.GetChildViewAt(0));
  EXPECT_EQ(nullptr, keep->GetPreviousFocusableView());
  EXPECT_NE(std::string::npos, log.find("removed:"));
}

TEST(ViewTest, ChildrenNotOwnedByTheParentSurviveIt) {
  View kept;
  // kept lives on the stack, so no parent may delete it; with parent ownership off, deleting the
  // parent or RemoveAllChildViews(true) only detaches it.
  kept.SetParentOwned(false);
  {
    View* parent = new View;
    parent->AddChildView(&kept);
    delete parent;
  }
  EXPECT_EQ(nullptr, kept.GetParent());

  View parent;
  parent.AddChildView(&kept);
  parent.AddChildView(new View);
  parent.RemoveAllChildViews(true);
  EXPECT_EQ(0, parent.GetChildViewCount());
  EXPECT_EQ(nullptr, kept.GetParent());
}

TEST(ViewTest, BoundsStoreNegativeSizesAsZeroAndIgnoreNoChange) {
  std::string log;
  LoggingView view("v", &log);
  // The width of -3 is stored as 0, and the change notifies once.
  view.SetBounds(5, 6, -3, 10);
  EXPECT_EQ(gfx::Rect(5, 6, 0, 10), view.GetBounds());
  EXPECT_EQ("v.bounds ", log);
  // Same rectangle as stored: no notification, so the log is unchanged.
  view.SetBounds(5, 6, 0, 10);
  EXPECT_EQ("v.bounds ", log);
  view.SetBounds(7, 6, 0, 10);  // A move alone also notifies.
  EXPECT_EQ("v.bounds v.bounds ", log);
}

TEST(ViewTest, LayoutRunsTheManagerThenTheChildren) {
  std::string log;
  View parent;
  parent.SetLayoutManager(new RecordingLayout(&log));
  View* child = new View;
  child->SetLayoutManager(new RecordingLayout(&log));
  parent.AddChildView(child);
  log.clear();
  // Runs the parent's manager, then lays out the child, which runs its own manager.
  parent.Layout();
  EXPECT_EQ("layout layout ", log);
  EXPECT_EQ(gfx::Size(7, 9), parent.GetPreferredSize());
  // Height for width gives the preferred height, 9, even for a width of 1000.
  EXPECT_EQ(9, parent.GetHeightForWidth(1000));
  View plain;
  // Without a layout manager the preferred size is empty.
  EXPECT_EQ(gfx::Size(), plain.GetPreferredSize());
}

TEST(ViewTest, VisibilityTellsTheSubtreeOnlyOnChange) {
  std::string log;
  LoggingView parent("p", &log);
  parent.AddChildView(new LoggingView("c", &log));
  log.clear();
  // Already visible, so there is no change and no notification.
  parent.SetVisible(true);
  EXPECT_EQ("", log);
  // Hiding notifies the child before the parent, each naming p as where the change started.
  parent.SetVisible(false);
  EXPECT_EQ("c.vis(p,0) p.vis(p,0) ", log);
}

TEST(ViewTest, PointConversionRoundTrips) {
  View root;
  View* a = new View;
  View* b = new View;
  root.AddChildView(a);
  a->AddChildView(b);
  a->SetBounds(10, 20, 100, 100);
  b->SetBounds(3, 4, 50, 50);
  gfx::Point p(30, 40);
  // Going into b subtracts both offsets: 30 - 10 - 3 = 17 and 40 - 20 - 4 = 16.
  View::ConvertPointToView(&root, b, &p);
  EXPECT_EQ(gfx::Point(17, 16), p);
  View::ConvertPointToView(b, &root, &p);
  EXPECT_EQ(gfx::Point(30, 40), p);
  gfx::Point w(1, 1);
  // Adds b's and a's offsets: 1 + 3 + 10 = 14 and 1 + 4 + 20 = 25.
  View::ConvertPointToWidget(b, &w);
  EXPECT_EQ(gfx::Point(14, 25), w);
}

TEST(ViewTest, HitTestExcludesTheFarEdges) {
  View view;
  view.SetBounds(0, 0, 10, 20);
  // Bounds are half-open: x from 0 to 9 and y from 0 to 19 hit, while x = 10, y = 20 or any
  // negative coordinate miss.
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{0, 0, true}, {9, 19, true}, {10, 5, false}, {5, 20, false}, {-1, 5, false},
               {5, -1, false}, {10, 20, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.hit, view.HitTest(gfx::Point(c.x, c.y))) << c.x << "," << c.y;
}

TEST(ViewTest, DragThresholdIsMoreThanTwoPixels) {
  // A 2-pixel move on both axes stays within the threshold; 3 pixels along one axis, with either
  // sign, exceeds it.
  struct Case {
    int dx, dy;
    bool exceeded;
  } cases[] = {{2, 2, false}, {-2, -2, false}, {3, 0, true}, {0, -3, true}, {0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.exceeded, View::ExceededDragThreshold(c.dx, c.dy)) << c.dx << "," << c.dy;
}

class CountingDragController : public DragController {
 public:
  void WriteDragData(View*, int, int, void*) override {}
  int GetDragOperations(View*, int, int) override { return 1; }
  void DragThresholdExceeded(View*, int, int, int, int) override { ++exceeded; }
  int exceeded = 0;
};

class PressView : public View {
 public:
  bool OnMousePressed(const MouseEvent&) override {
    ++presses;
    return answer;
  }
  bool OnMouseDragged(const MouseEvent&) override {
    ++drags;
    return false;
  }
  bool answer = false;
  int presses = 0;
  int drags = 0;
};

TEST(ViewTest, APossibleDragBeyondTheThresholdGoesToTheDragController) {
  PressView view;
  view.SetBounds(0, 0, 50, 50);
  CountingDragController controller;
  view.SetDragController(&controller);
  DragInfo info;
  // With a drag controller, the press counts as handled and is marked a possible drag although the
  // view's own answer is false.
  EXPECT_TRUE(view.ProcessMousePressed(
      MouseEvent(Event::ET_MOUSE_PRESSED, 10, 10, Event::EF_LEFT_BUTTON_DOWN), &info));
  EXPECT_TRUE(info.possible_drag);
  // An offset of 2,2 is within the threshold, so the view's own OnMouseDragged runs.
  EXPECT_TRUE(view.ProcessMouseDragged(
      MouseEvent(Event::ET_MOUSE_DRAGGED, 12, 12, Event::EF_LEFT_BUTTON_DOWN), &info));
  EXPECT_EQ(1, view.drags);
  // An offset of 3,0 exceeds it: the controller is told, and the view's handler is not called
  // again.
  EXPECT_TRUE(view.ProcessMouseDragged(
      MouseEvent(Event::ET_MOUSE_DRAGGED, 13, 10, Event::EF_LEFT_BUTTON_DOWN), &info));
  EXPECT_EQ(1, view.drags);
  EXPECT_EQ(1, controller.exceeded);
}

TEST(ViewTest, ADisabledViewGetsThePressButNeverADrag) {
  PressView view;
  view.SetBounds(0, 0, 50, 50);
  CountingDragController controller;
  view.SetDragController(&controller);
  view.SetEnabled(false);
  DragInfo info;
  // A disabled view still has OnMousePressed called, but the press is reported unhandled and no
  // drag can start.
  EXPECT_FALSE(view.ProcessMousePressed(
      MouseEvent(Event::ET_MOUSE_PRESSED, 10, 10, Event::EF_LEFT_BUTTON_DOWN), &info));
  EXPECT_EQ(1, view.presses);
  EXPECT_FALSE(info.possible_drag);
}

class MenuController : public ContextMenuController {
 public:
  void ShowContextMenu(View*, int x, int y, bool gesture) override {
    shown.push_back(gfx::Point(x, y));
    last_gesture = gesture;
  }
  std::vector<gfx::Point> shown;
  bool last_gesture = false;
};

TEST(ViewTest, ARightPressWithAMenuControllerShowsTheMenuOnARightReleaseInside) {
  base::MessageLoopForUI loop;
  // The widget's origin of 100,200 is added to view coordinates to get the menu location.
  TestWidget widget(gfx::Rect(100, 200, 240, 320));
  PressView* view = new PressView;
  widget.SetContentsView(view);
  MenuController menu;
  view->SetContextMenuController(&menu);
  DragInfo info;
  const int right = Event::EF_RIGHT_BUTTON_DOWN;
  // A right press with a context menu controller counts as handled although the view answers
  // false.
  EXPECT_TRUE(view->ProcessMousePressed(MouseEvent(Event::ET_MOUSE_PRESSED, 5, 5, right), &info));
  // Released inside the view: the menu shows at 5 + 100, 6 + 200, flagged as a mouse gesture.
  view->ProcessMouseReleased(MouseEvent(Event::ET_MOUSE_RELEASED, 5, 6, right), false);
  ASSERT_EQ(1u, menu.shown.size());
  EXPECT_EQ(gfx::Point(105, 206), menu.shown[0]);
  EXPECT_TRUE(menu.last_gesture);
  // A release outside the view and a canceled release show nothing more.
  view->ProcessMouseReleased(MouseEvent(Event::ET_MOUSE_RELEASED, 500, 6, right), false);
  view->ProcessMouseReleased(MouseEvent(Event::ET_MOUSE_RELEASED, 5, 6, right), true);
  EXPECT_EQ(1u, menu.shown.size());
}

TEST(ViewTest, AppendedViewsChainAsFocusSiblingsAndInsertionsSplice) {
  View parent;
  View* a = new View;
  View* b = new View;
  View* c = new View;
  parent.AddChildView(a);
  parent.AddChildView(c);
  // Inserting at index 1 splices b between a and c in the focus chain.
  parent.AddChildViewAt(1, b);
  EXPECT_EQ(b, a->GetNextFocusableView());
  EXPECT_EQ(c, b->GetNextFocusableView());
  EXPECT_EQ(b, c->GetPreviousFocusableView());
  EXPECT_EQ(nullptr, c->GetNextFocusableView());
  // Removal rejoins a and c; b has no owner afterwards, hence the delete.
  parent.RemoveChildView(b);
  EXPECT_EQ(c, a->GetNextFocusableView());
  EXPECT_EQ(a, c->GetPreviousFocusableView());
  delete b;
}

class AcceleratorView : public View {
 public:
  bool AcceleratorPressed(const Accelerator& accelerator) override {
    pressed.push_back(accelerator.GetKeyCode());
    return true;
  }
  std::vector<int> pressed;
};

TEST(ViewTest, AcceleratorsRegisterInARootedTreeAndSurviveRemoval) {
  base::MessageLoopForUI loop;
  TestWidget widget;
  FocusManager* fm = widget.GetFocusManager();
  View* contents = new View;
  widget.SetContentsView(contents);
  AcceleratorView* view = new AcceleratorView;
  view->AddAccelerator(Accelerator('A', 0));
  // Not yet in a widget's tree, so the accelerator is not registered.
  EXPECT_FALSE(fm->ProcessAccelerator(Accelerator('A', 0)));
  contents->AddChildView(view);
  EXPECT_TRUE(fm->ProcessAccelerator(Accelerator('A', 0)));
  // Added while rooted, so it is registered at once.
  view->AddAccelerator(Accelerator('B', 2));
  EXPECT_TRUE(fm->ProcessAccelerator(Accelerator('B', 2)));

  // Removal unregisters, but the view keeps its list, and re-adding registers both again.
  contents->RemoveChildView(view);
  EXPECT_FALSE(fm->ProcessAccelerator(Accelerator('A', 0)));
  EXPECT_FALSE(fm->ProcessAccelerator(Accelerator('B', 2)));
  contents->AddChildView(view);
  EXPECT_TRUE(fm->ProcessAccelerator(Accelerator('A', 0)));
  EXPECT_TRUE(fm->ProcessAccelerator(Accelerator('B', 2)));

  view->RemoveAccelerator(Accelerator('C', 0));  // Never added: nothing.
  view->RemoveAccelerator(Accelerator('A', 0));
  EXPECT_FALSE(fm->ProcessAccelerator(Accelerator('A', 0)));
  view->ResetAccelerators();
  EXPECT_FALSE(fm->ProcessAccelerator(Accelerator('B', 2)));
  // One entry for each successful ProcessAccelerator call, in order.
  EXPECT_EQ((std::vector<int>{'A', 'B', 'A', 'B'}), view->pressed);
}

TEST(ViewTest, VisibleBoundsAreClippedByAncestors) {
  base::MessageLoopForUI loop;
  TestWidget widget;
  View* contents = new View;
  widget.SetContentsView(contents);
  View* child = new View;
  contents->AddChildView(child);
  child->SetBounds(200, 300, 100, 100);
  // The result is in the child's own coordinates, clipped by its ancestors and the widget.
  EXPECT_EQ(gfx::Rect(0, 0, 40, 20), child->GetVisibleBounds());
  child->SetVisible(false);
  EXPECT_EQ(gfx::Rect(), child->GetVisibleBounds());
  // A view in no widget has empty visible bounds.
  View detached;
  detached.SetBounds(0, 0, 5, 5);
  EXPECT_EQ(gfx::Rect(), detached.GetVisibleBounds());
}

class VisibleBoundsView : public View {
 public:
  void VisibleBoundsInRootChanged() override { ++changes; }
  int changes = 0;
};

TEST(ViewTest, ViewsAskingForVisibleBoundsNotificationHearOfAncestorMoves) {
  base::MessageLoopForUI loop;
  TestWidget widget;
  View* contents = new View;
  widget.SetContentsView(contents);
  View* middle = new View;
  VisibleBoundsView* watcher = new VisibleBoundsView;
  watcher->SetNotifyWhenVisibleBoundsInRootChanges(true);
  middle->AddChildView(watcher);
  contents->AddChildView(middle);
  // Moving the ancestor middle notifies the watcher once.
  middle->SetBounds(1, 2, 3, 4);
  EXPECT_EQ(1, watcher->changes);
  // Removing the subtree also removes watcher from contents' list, which leaves contents with
  // none.
  contents->RemoveChildView(middle);
  EXPECT_EQ(nullptr, contents->descendants_to_notify());
  delete middle;
}

}  // namespace
}  // namespace views
