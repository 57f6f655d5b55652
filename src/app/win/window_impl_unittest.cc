/*
 * Exercises WindowImpl through TestWindow, whose message map logs WM_DESTROY and the final message
 * when it has a log, and otherwise returns every message for default handling. The tests check
 * class naming per class style, default placement for an empty size, the default child style,
 * dropping of a bad parent, and that the final message follows WM_DESTROY inside DestroyWindow so
 * the object can delete itself.
 */
#include "app/win/window_impl.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/user/message.h"

namespace {

class TestWindow : public app::WindowImpl {
 public:
  // Without a log the window handles nothing, so the final message never deletes it and it can
  // live on the stack.
  explicit TestWindow(std::vector<std::string>* log = nullptr) : log_(log) {}

  bool ProcessWindowMessage(HWND, UINT message, WPARAM w_param, LPARAM l_param, LRESULT& result,
                            DWORD) override {
    if (!log_) return false;
    if (message == WM_DESTROY) log_->push_back("destroy");
    if (message == app::kFinalMessage) {
      log_->push_back("final " + std::to_string(w_param) + " " + std::to_string(l_param));
      // After the object deletes itself, only the `result` reference and constants are used; no
      // member is touched again.
      delete this;
      result = 0;
      return true;
    }
    return false;
  }

 private:
  std::vector<std::string>* log_;
};

std::u16string ClassOf(HWND hwnd) {
  WCHAR name[64];
  // GetClassNameW returns the copied length without the terminator, which sizes the string; a
  // result of 0 gives an empty name.
  int length = GetClassNameW(hwnd, name, 64);
  return std::u16string(name, length);
}

// First in this program: the process's first class is number 0.
TEST(WindowImplTest, ClassesAreNamedPerClassStyle) {
  TestWindow first, second, other;
  first.Init(nullptr, gfx::Rect(0, 0, 10, 10));
  second.Init(nullptr, gfx::Rect(0, 0, 10, 10));
  // Class style 0 differs from the default CS_DBLCLKS, so this window needs a second class, number
  // 1.
  other.set_initial_class_style(0);
  other.Init(nullptr, gfx::Rect(0, 0, 10, 10));
  EXPECT_EQ(u"Wuzo_WidgetWin_0", ClassOf(first.hwnd()));
  EXPECT_EQ(u"Wuzo_WidgetWin_0", ClassOf(second.hwnd()));
  EXPECT_EQ(u"Wuzo_WidgetWin_1", ClassOf(other.hwnd()));
  WNDCLASSW wc{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"Wuzo_WidgetWin_0", &wc));
  EXPECT_EQ(static_cast<UINT>(CS_DBLCLKS), wc.style);
  EXPECT_NE(nullptr, FindWindowW(u"Wuzo_WidgetWin_0", nullptr));
  for (HWND hwnd : {first.hwnd(), second.hwnd(), other.hwnd()}) DestroyWindow(hwnd);
}

TEST(WindowImplTest, AnEmptySizeGivesTheDefaultPlacement) {
  TestWindow window;
  // Width 0 makes Init pass CW_USEDEFAULT for all four values, so x, y and height 50 are ignored
  // and the window is expected to span the work area.
  window.Init(nullptr, gfx::Rect(10, 10, 0, 50));
  RECT r;
  ASSERT_TRUE(GetWindowRect(window.hwnd(), &r));
  RECT work = platform::WorkArea();
  EXPECT_EQ(work.left, r.left);
  EXPECT_EQ(work.right - work.left, r.right - r.left);
  EXPECT_EQ(work.bottom - work.top, r.bottom - r.top);
  DestroyWindow(window.hwnd());
}

TEST(WindowImplTest, ChildrenGetTheDefaultChildStyleAndABadParentIsDropped) {
  TestWindow parent, child, orphan;
  parent.Init(nullptr, gfx::Rect(0, 0, 100, 100));
  child.Init(parent.hwnd(), gfx::Rect(1, 2, 30, 40));
  // 0x56000000 is WS_CHILD 0x40000000 plus WS_VISIBLE 0x10000000 plus WS_CLIPSIBLINGS 0x04000000
  // plus WS_CLIPCHILDREN 0x02000000, the style Init picks for a child.
  EXPECT_EQ(0x56000000, GetWindowLongW(child.hwnd(), GWL_STYLE));
  EXPECT_EQ(parent.hwnd(), GetParent(child.hwnd()));
  // An explicit style stops Init from choosing the child style, and because IsWindow rejects the
  // given handle, Init drops it and makes a parentless popup.
  orphan.set_window_style(WS_POPUP);
  orphan.Init(reinterpret_cast<HWND>(0x7654321), gfx::Rect(0, 0, 5, 5));
  ASSERT_NE(nullptr, orphan.hwnd());
  EXPECT_EQ(nullptr, GetParent(orphan.hwnd()));
  // Destroying the parent also destroys its child window.
  DestroyWindow(parent.hwnd());
  DestroyWindow(orphan.hwnd());
}

TEST(WindowImplTest, TheFinalMessageFollowsDestroyBeforeDestroyWindowReturns) {
  std::vector<std::string> log;
  // The window is heap-allocated because its final message deletes it.
  TestWindow* window = new TestWindow(&log);
  window->Init(nullptr, gfx::Rect(0, 0, 10, 10));
  HWND hwnd = window->hwnd();
  // During WM_CREATE, the binding stored the object pointer in the window's user data.
  EXPECT_EQ(window, reinterpret_cast<TestWindow*>(GetWindowLongW(hwnd, GWL_USERDATA)));
  DestroyWindow(hwnd);  // the window deletes itself on the final message
  // Both entries are logged, in this order, by the time DestroyWindow returns, and the final
  // message carries zero for both parameters.
  EXPECT_EQ(std::vector<std::string>({"destroy", "final 0 0"}), log);
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
