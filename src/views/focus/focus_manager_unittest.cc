/*
 * Tests focus traversal, accelerator dispatch, focus storage and mouse-wheel rerouting against
 * small view trees. FocusManagerTest builds trees from Node descriptions with Build and SetTree,
 * replacing the widget's contents each time. It drives the focus manager with key presses.
 * OnKeyDown returns false when the manager used the key and true when it passed the key on. The
 * fixture first makes its widget the active window, since Tab moves no focus in an inactive
 * window. ViewStorageTest checks the id registry alone, and WheelRerouteTest sends wheel input
 * between plain native windows whose procedure logs what they receive.
 */
#include "views/focus/focus_manager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "gtest/gtest.h"
#include "platform/user/input.h"
#include "views/focus/view_storage.h"
#include "views/widget/test_widget.h"

namespace views {
namespace {

// A focusable view with a name; group members may refuse group traversal
// and stand for the selected member, as radio buttons do.
class NamedView : public View {
 public:
  explicit NamedView(const std::string& name) : name_(name) {}
  bool AllowsGroupTraversal() const override { return group_traversal_; }
  // Returns the first view in `group` anywhere under the root whose selected_ flag is set, and
  // falls back to the base choice when none is; the cast requires every view in the group to be a
  // NamedView.
  View* GetSelectedViewForGroup(int group) override {
    std::vector<View*> views;
    GetRootView()->GetViewsWithGroup(group, &views);
    for (View* v : views) {
      if (static_cast<NamedView*>(v)->selected_) return v;
    }
    return View::GetSelectedViewForGroup(group);
  }
  // Each hook appends its view's name and a tag to *log, so a test reads the call order as one
  // string, e.g. "a.will a.did ".
  void WillGainFocus() override { *log += name_ + ".will "; }
  void DidGainFocus() override { *log += name_ + ".did "; }
  void WillLoseFocus() override { *log += name_ + ".lose "; }

  const std::string& name() const { return name_; }
  bool group_traversal_ = true;
  bool selected_ = false;
  // Points at a private string by default, so hooks always have somewhere to write; tests redirect
  // it to a shared log.
  std::string* log = &unused_;

 private:
  std::string name_;
  std::string unused_;
};

// One node of a test tree: a name, flags as letters (f focusable, h hidden,
// d disabled, g<n> group n without group traversal, s selected), children.
struct Node {
  std::string name;
  std::string flags;
  std::vector<Node> children;
};

// Builds the view for `node` and its subtree depth first; *y goes up by one per node in that
// order, so every view gets its own y. A 'g' consumes the next character as a one-digit group
// number, so "fg1s" means focusable, group 1 without group traversal, selected.
NamedView* Build(const Node& node, int* y) {
  NamedView* view = new NamedView(node.name);
  view->SetBounds(0, (*y)++, 200, 100);
  for (size_t i = 0; i < node.flags.size(); ++i) {
    switch (node.flags[i]) {
      case 'f': view->SetFocusable(true); break;
      case 'h': view->SetVisible(false); break;
      case 'd': view->SetEnabled(false); break;
      case 's': view->selected_ = true; break;
      case 'g':
        view->SetGroup(node.flags[++i] - '0');
        view->group_traversal_ = false;
        break;
    }
  }
  for (const Node& child : node.children) view->AddChildView(Build(child, y));
  return view;
}

class FocusManagerTest : public testing::Test {
 protected:
  FocusManagerTest() {
    // Tab moves focus only while the window is active (see the inactive-window test), so every
    // test starts with this widget active.
    SetActiveWindow(widget_.GetNativeView());
  }

  FocusManager* fm() { return widget_.GetFocusManager(); }

  // Each call builds a fresh plain View holding `nodes` in order and hands it to the widget,
  // replacing the previous tree.
  void SetTree(const std::vector<Node>& nodes) {
    int y = 0;
    View* contents = new View;
    for (const Node& node : nodes) contents->AddChildView(Build(node, &y));
    widget_.SetContentsView(contents);
  }

  // Presses Tab (or Shift+Tab) `count` times and names the focused views.
  std::string Tab(int count, bool shift) {
    std::string seen;
    for (int i = 0; i < count; ++i) {
      KeyEvent tab(Event::ET_KEY_PRESSED, VK_TAB, shift ? Event::EF_SHIFT_DOWN : 0, 1, 0);
      // False means the focus manager used the Tab for traversal.
      EXPECT_FALSE(fm()->OnKeyDown(tab));
      NamedView* focused = static_cast<NamedView*>(fm()->GetFocusedView());
      // "-" marks a press after which nothing is focused.
      seen += focused ? focused->name() : "-";
      seen += " ";
    }
    return seen;
  }

  std::string hook_log_;  // Outlives the widget, whose teardown still logs.
  base::MessageLoopForUI loop_;
  TestWidget widget_;
};

TEST_F(FocusManagerTest, TabAndShiftTabWalkTheTreeAndWrapOnce) {
  // Hidden views hide their focusable children too, so h1 under the hidden h is never reached,
  // while p and q, merely unfocusable, still let traversal reach q1. In the group case only the
  // selected r2 stands for r1, r2 and r3.
  struct Case {
    const char* what;
    std::vector<Node> tree;
    const char* forward;
    const char* backward;
  } cases[] = {
      {"flat", {{"a", "f", {}}, {"b", "f", {}}, {"c", "f", {}}}, "a b c a ", "c b a c "},
      {"nested",
       {{"x", "f", {{"x1", "f", {}}, {"x2", "f", {}}}}, {"y", "f", {}}},
       "x x1 x2 y x ",
       "y x2 x1 x y "},
      {"unfocusable parents",
       {{"p", "", {{"q", "", {{"q1", "f", {}}}}, {"p1", "f", {}}}}, {"z", "f", {}}},
       "q1 p1 z q1 ",
       "z p1 q1 z "},
      {"hidden and disabled",
       {{"a", "f", {}}, {"b", "fh", {}}, {"c", "fd", {}}, {"h", "h", {{"h1", "f", {}}}},
        {"d", "f", {}}},
       "a d a ",
       "d a d "},
      {"group stands for its selected member",
       {{"a", "f", {}}, {"r1", "fg1", {}}, {"r2", "fg1s", {}}, {"r3", "fg1", {}}, {"b", "f", {}}},
       "a r2 b a ",
       "b r2 a b "},
  };
  // Counts the presses from the expected string: one space follows each name, so "a b c a " means
  // four presses, the last one wrapping once.
  auto steps = [](const char* expected) {
    return static_cast<int>(std::count(expected, expected + strlen(expected), ' '));
  };
  for (const Case& c : cases) {
    SetTree(c.tree);
    EXPECT_EQ(c.forward, Tab(steps(c.forward), false)) << c.what;
    // Clearing focus makes the first Shift+Tab start from nothing, so it lands on the last
    // focusable view, e.g. c in the flat case.
    fm()->ClearFocus();
    EXPECT_EQ(c.backward, Tab(steps(c.backward), true)) << c.what;
    fm()->ClearFocus();
  }
}

// A view hosting another tree, as a native view host does.
class HostView : public NamedView {
 public:
  HostView(RootView* inner) : NamedView("host"), inner_(inner) {}
  // Traversal that reaches this view continues inside `inner_`'s tree instead of stopping at the
  // host.
  FocusTraversable* GetFocusTraversable() override { return inner_; }

 private:
  RootView* inner_;
};

TEST_F(FocusManagerTest, TraversalEntersNestedTreesAndComesBackOut) {
  TestWidget inner_widget;
  View* inner_contents = new View;
  int y = 0;
  inner_contents->AddChildView(Build({"x", "f", {}}, &y));
  inner_contents->AddChildView(Build({"y", "f", {}}, &y));
  inner_widget.SetContentsView(inner_contents);
  RootView* inner = inner_widget.GetRootView();

  View* contents = new View;
  View* a = Build({"a", "f", {}}, &y);
  HostView* host = new HostView(inner);
  host->SetBounds(0, 50, 100, 100);
  View* b = Build({"b", "f", {}}, &y);
  contents->AddChildView(a);
  contents->AddChildView(host);
  contents->AddChildView(b);
  widget_.SetContentsView(contents);
  // Links the inner root back to the outer root and to its host view, so leaving y forward resumes
  // at b and leaving x backward resumes at a.
  inner->SetFocusTraversableParent(widget_.GetRootView());
  inner->SetFocusTraversableParentView(host);

  // Follows GetNextFocusableView from `from` for at most five views, stopping early when it
  // returns null.
  auto walk = [&](View* from, bool reverse) {
    std::string seen;
    for (int i = 0; i < 5 && from; ++i) {
      seen += static_cast<NamedView*>(from)->name() + " ";
      from = fm()->GetNextFocusableView(from, reverse, false);
    }
    return seen;
  };
  EXPECT_EQ("a x y b a ", walk(a, false));
  EXPECT_EQ("b y x a b ", walk(b, true));
}

TEST_F(FocusManagerTest, AWindowWithoutFocusableViewsKeepsNoFocus) {
  SetTree({{"a", "", {}}, {"b", "d", {}}});
  // Neither a (not focusable) nor b (disabled) can take focus, so both presses leave focus empty.
  EXPECT_EQ("- - ", Tab(2, false));
}

TEST_F(FocusManagerTest, TabIsNoTraversalKeyWhileTheWindowIsInactiveOrWithControl) {
  SetTree({{"a", "f", {}}, {"b", "f", {}}});
  KeyEvent control_tab(Event::ET_KEY_PRESSED, VK_TAB, Event::EF_CONTROL_DOWN, 1, 0);
  // Control+Tab is passed on (true) and moves no focus.
  EXPECT_TRUE(fm()->OnKeyDown(control_tab));
  EXPECT_EQ(nullptr, fm()->GetFocusedView());
  // With no active window even plain Tab is passed on.
  SetActiveWindow(nullptr);
  KeyEvent tab(Event::ET_KEY_PRESSED, VK_TAB, 0, 1, 0);
  EXPECT_TRUE(fm()->OnKeyDown(tab));
  EXPECT_EQ(nullptr, fm()->GetFocusedView());
}

TEST_F(FocusManagerTest, ArrowsCycleThroughTheFocusedViewsGroup) {
  // x sits between group members but is not in group 1, so arrow keys skip it.
  SetTree({{"r1", "fg1", {}}, {"x", "f", {}}, {"r2", "fg1", {}}, {"r3", "fg1", {}}});
  View* contents = widget_.GetRootView()->GetChildViewAt(0);
  contents->GetChildViewAt(0)->RequestFocus();
  std::string seen;
  // Right and Down step forward through the group, Left and Up backward, wrapping at both ends:
  // from r1 the keys give r2, r3, r1 (wrap), r3 (wrap back), r2.
  for (int key : {VK_RIGHT, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP}) {
    EXPECT_FALSE(fm()->OnKeyDown(KeyEvent(Event::ET_KEY_PRESSED, key, 0, 1, 0)));
    seen += static_cast<NamedView*>(fm()->GetFocusedView())->name() + " ";
  }
  EXPECT_EQ("r2 r3 r1 r3 r2 ", seen);
  contents->GetChildViewAt(1)->RequestFocus();
  // x belongs to no group, so an arrow key is passed on (true).
  EXPECT_TRUE(fm()->OnKeyDown(KeyEvent(Event::ET_KEY_PRESSED, VK_RIGHT, 0, 1, 0)));
}

TEST_F(FocusManagerTest, SettingFocusCallsTheHooksInOrderAndOnlyOnChange) {
  SetTree({{"a", "f", {}}, {"b", "f", {}}});
  View* contents = widget_.GetRootView()->GetChildViewAt(0);
  NamedView* a = static_cast<NamedView*>(contents->GetChildViewAt(0));
  NamedView* b = static_cast<NamedView*>(contents->GetChildViewAt(1));
  a->log = &hook_log_;
  b->log = &hook_log_;
  fm()->SetFocusedView(a);
  // Setting the already focused view again logs nothing, so hooks run only on a change, and the
  // old view's lose comes before the new view's will.
  fm()->SetFocusedView(a);
  fm()->SetFocusedView(b);
  EXPECT_EQ("a.will a.did a.lose b.will b.did ", hook_log_);
  // Focusing a view also gives system focus to the widget's native window.
  EXPECT_EQ(widget_.GetNativeView(), GetFocus());
}

class FocusTarget : public AcceleratorTarget {
 public:
  FocusTarget(const char* name, bool answer, std::string* log)
      : name_(name), answer_(answer), log_(log) {}
  // Logs this target's name and reports whether it handled the accelerator.
  bool AcceleratorPressed(const Accelerator&) override {
    *log_ += name_;
    return answer_;
  }

 private:
  const char* name_;
  bool answer_;
  std::string* log_;
};

TEST_F(FocusManagerTest, TheNewestAcceleratorTargetIsAskedFirst) {
  std::string log;
  FocusTarget first("1", true, &log);
  FocusTarget second("2", false, &log);
  Accelerator ctrl_s('S', Event::EF_CONTROL_DOWN);
  fm()->RegisterAccelerator(ctrl_s, &first);
  fm()->RegisterAccelerator(ctrl_s, &second);
  // Second, registered last, is asked first and declines with false; first then handles it, giving
  // "21".
  EXPECT_TRUE(fm()->ProcessAccelerator(ctrl_s));
  EXPECT_EQ("21", log);
  // Only Control+S was registered; the same key without Control matches nothing.
  EXPECT_FALSE(fm()->ProcessAccelerator(Accelerator('S', 0)));
  // A consumed accelerator key is used up by the focus manager.
  EXPECT_FALSE(fm()->OnKeyDown(KeyEvent(Event::ET_KEY_PRESSED, 'S', Event::EF_CONTROL_DOWN, 1, 0)));
  // A key matching no accelerator is passed on (true).
  EXPECT_TRUE(fm()->OnKeyDown(KeyEvent(Event::ET_KEY_PRESSED, 'S', 0, 1, 0)));
  fm()->UnregisterAccelerator(ctrl_s, &first);
  // Unregistering a pair that was never registered changes nothing.
  fm()->UnregisterAccelerator(Accelerator('Q', 0), &first);
  log.clear();
  // Only second is left and it declines, so nothing handles the accelerator.
  EXPECT_FALSE(fm()->ProcessAccelerator(ctrl_s));
  EXPECT_EQ("2", log);
  // Removes every accelerator registered for `second`, leaving Control+S with no target.
  fm()->UnregisterAccelerators(&second);
  EXPECT_FALSE(fm()->ProcessAccelerator(ctrl_s));
}

class SkippingView : public NamedView {
 public:
  SkippingView() : NamedView("skip") {}
  // Claims every key for itself, so the focus manager passes Tab on instead of traversing.
  bool SkipDefaultKeyEventProcessing(const KeyEvent&) override { return true; }
};

TEST_F(FocusManagerTest, AViewMayKeepTabForItself) {
  SetTree({{"a", "f", {}}});
  SkippingView* view = new SkippingView;
  view->SetFocusable(true);
  view->SetBounds(0, 50, 10, 10);
  widget_.GetRootView()->GetChildViewAt(0)->AddChildView(view);
  view->RequestFocus();
  EXPECT_TRUE(fm()->OnKeyDown(KeyEvent(Event::ET_KEY_PRESSED, VK_TAB, 0, 1, 0)));
  EXPECT_EQ(view, fm()->GetFocusedView());
}

TEST_F(FocusManagerTest, DeactivationStoresTheFocusedViewAndActivationRestoresIt) {
  SetTree({{"a", "f", {}}, {"b", "f", {}}});
  View* b = widget_.GetRootView()->GetChildViewAt(0)->GetChildViewAt(1);
  b->RequestFocus();
  // Storing clears the focus; restoring gives it back to b.
  fm()->StoreFocusedView();
  EXPECT_EQ(nullptr, fm()->GetFocusedView());
  fm()->RestoreFocusedView();
  EXPECT_EQ(b, fm()->GetFocusedView());

  // A stored view removed meanwhile is forgotten.
  fm()->StoreFocusedView();
  b->GetParent()->RemoveChildView(b);
  fm()->RestoreFocusedView();
  EXPECT_EQ(nullptr, fm()->GetFocusedView());
  // Once removed, b is no longer part of the tree, so the test deletes it.
  delete b;
}

TEST_F(FocusManagerTest, TheFocusManagerOfAWindowIsItsTopLevelWidgets) {
  EXPECT_EQ(fm(), FocusManager::GetFocusManagerForNativeView(widget_.GetNativeView()));
  // A child window of the widget's native view resolves to the same focus manager as its top-level
  // window.
  HWND child = CreateWindowW(u"WuzoViewsTestWidget", nullptr, WS_CHILD, 0, 0, 5, 5,
                             widget_.GetNativeView(), nullptr, nullptr, nullptr);
  EXPECT_EQ(fm(), FocusManager::GetFocusManagerForNativeView(child));
  DestroyWindow(child);
  EXPECT_EQ(nullptr, FocusManager::GetFocusManagerForNativeView(nullptr));
}

TEST(ViewStorageTest, IdsAreNeverReusedAndAViewLeavesWithAllItsIds) {
  ViewStorage storage;
  View a;
  View b;
  int id1 = storage.CreateStorageID();
  int id2 = storage.CreateStorageID();
  EXPECT_NE(id1, id2);
  storage.StoreView(id1, &a);
  storage.StoreView(id1, &b);
  EXPECT_EQ(&b, storage.RetrieveView(id1));
  storage.StoreView(id2, &b);
  // b holds both id1 and id2 here, and removing b forgets both.
  storage.ViewRemoved(nullptr, &b);
  EXPECT_EQ(nullptr, storage.RetrieveView(id1));
  EXPECT_EQ(nullptr, storage.RetrieveView(id2));
  storage.StoreView(id1, &a);
  storage.StoreView(id2, &a);
  // RemoveView drops one id only; a keeps id2.
  storage.RemoveView(id1);
  EXPECT_EQ(nullptr, storage.RetrieveView(id1));
  EXPECT_EQ(&a, storage.RetrieveView(id2));
}

}  // namespace
}  // namespace views

namespace views {
namespace {

// Set by the wheel fixture for its lifetime; WheelProc logs each WM_MOUSEWHEEL into it and passes
// every message on to the default procedure.
std::vector<UINT>* g_wheel_log = nullptr;

LRESULT CALLBACK WheelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEWHEEL && g_wheel_log) g_wheel_log->push_back(message);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class WheelRerouteTest : public testing::Test {
 protected:
  WheelRerouteTest() {
    // The log is set before any window exists and cleared in the destructor after they are gone.
    g_wheel_log = &received_;
    // Both classes get WheelProc, so wheel messages sent to any of the fixture's windows are
    // logged.
    for (const char16_t* name : {u"WuzoWheelTest", u"ComboBox"}) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = WheelProc;
      wc.lpszClassName = name;
      RegisterClassW(&wc);
    }
    // source_ spans screen x 0 to 49 and target_ x 100 to 149, both 50 high; the combo box sits at
    // client offset 20,20 in source_, 20 by 20.
    source_ = Make(u"WuzoWheelTest", 0, 0);
    target_ = Make(u"WuzoWheelTest", 100, 0);
    // A combo box inside the source window.
    combo_ = CreateWindowW(u"ComboBox", nullptr, WS_CHILD | WS_VISIBLE, 20, 20, 20, 20, source_,
                           nullptr, nullptr, nullptr);
  }
  ~WheelRerouteTest() override {
    // The child combo box goes before its parent, and the classes are unregistered only after all
    // their windows are gone.
    DestroyWindow(combo_);
    DestroyWindow(source_);
    DestroyWindow(target_);
    UnregisterClassW(u"WuzoWheelTest", nullptr);
    UnregisterClassW(u"ComboBox", nullptr);
    g_wheel_log = nullptr;
  }

  static HWND Make(const char16_t* class_name, int x, int y) {
    return CreateWindowW(class_name, nullptr, WS_POPUP | WS_VISIBLE, x, y, 50, 50, nullptr,
                         nullptr, nullptr, nullptr);
  }
  // Packs x into the low word and y into the high word, the form of a wheel message's pointer
  // position.
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

  std::vector<UINT> received_;
  HWND source_;
  HWND target_;
  HWND combo_;
};

TEST_F(WheelRerouteTest, TheWheelGoesToTheWindowUnderThePointer) {
  // (110, 10) lies inside target_, so the wheel is rerouted there and target_ logs one message.
  EXPECT_TRUE(RerouteMouseWheel(source_, 120, At(110, 10)));
  EXPECT_EQ(1u, received_.size());
  EXPECT_FALSE(RerouteMouseWheel(source_, 120, At(10, 10)));  // Already there.
  EXPECT_EQ(1u, received_.size());
}

TEST_F(WheelRerouteTest, ComboBoxesKeepTheirWheel) {
  // A combo box as the source keeps the wheel, and so does source_ when the pointer (25, 25) is
  // over its combo box; nothing is sent anywhere.
  EXPECT_FALSE(RerouteMouseWheel(combo_, 120, At(110, 10)));
  EXPECT_FALSE(RerouteMouseWheel(source_, 120, At(25, 25)));
  EXPECT_TRUE(received_.empty());
}

}  // namespace
}  // namespace views
