/*
 * Checks the window layer through its public calls: creation and its failures, size limits,
 * destruction order, owners, moving and sizing, window longs, props and text, class registration,
 * the window tree and z-order, coordinate mapping and hit testing, finding, enabling, invalidation
 * and painting, and monitors. Every test window uses one class whose procedure appends each
 * message it gets to the fixture's log through the global `g_log`, then hands the message to
 * DefWindowProcW. `Make` records each window it creates so that TearDown can destroy whatever is
 * still alive before the class is unregistered. `MessagesTo` filters the shared log down to the
 * messages of a single window.
 */
#include "platform/user/window.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/user/input.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"

namespace {

// One message exactly as LoggingProc received it, so tests can check both the order and the
// parameters.
struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Points at the running fixture's `log_` between SetUp and TearDown; while it is null, messages
// are passed on but not recorded.
std::vector<Logged>* g_log = nullptr;
// The `lpCreateParams` of the most recent WM_CREATE. It is not reset between tests.
void* g_create_param = nullptr;

// Logs first and only then defers to DefWindowProcW, so test windows behave like default windows,
// and messages sent from inside default handling (such as WM_ERASEBKGND) are logged too.
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_log) g_log->push_back({hwnd, message, wparam, lparam});
  if (message == WM_CREATE) {
    // For WM_CREATE the lparam carries a CREATESTRUCTW pointer; its `lpCreateParams` is the last
    // argument given to CreateWindowExW.
    g_create_param = reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is hooked up before the class exists, so the creation messages of the very first
    // window are captured.
    g_log = &log_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    // The literal is written with u"" because WCHAR is char16_t.
    wc.lpszClassName = u"WuzoTestWindow";
    RegisterClassW(&wc);
  }
  void TearDown() override {
    // IsWindow guards windows that a test already destroyed, and children that went away along
    // with their parent.
    for (HWND hwnd : created_) {
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    // Drains pending work before the class is removed; UnregisterClassW refuses while any window
    // of the class still exists (see the superclass test).
    platform::RunUntilIdle();
    UnregisterClassW(u"WuzoTestWindow", nullptr);
    g_log = nullptr;
  }

  // The style defaults to WS_VISIBLE, and giving a parent adds WS_CHILD. The handle is recorded
  // even if creation failed.
  HWND Make(HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE) {
    if (parent) style |= WS_CHILD;
    HWND hwnd = CreateWindowExW(0, u"WuzoTestWindow", u"title", style, x, y, w, h, parent,
                                nullptr, nullptr, nullptr);
    created_.push_back(hwnd);
    return hwnd;
  }

  // Message ids in arrival order, for one window only, since the log also holds messages for other
  // windows.
  std::vector<UINT> MessagesTo(HWND hwnd) const {
    std::vector<UINT> out;
    for (const Logged& l : log_) {
      if (l.hwnd == hwnd) out.push_back(l.message);
    }
    return out;
  }

  std::vector<Logged> log_;
  std::vector<HWND> created_;
};

// The last CreateWindowExW argument reaches WM_CREATE. WM_SIZE carries (width, height) = (50, 60)
// and WM_MOVE carries (x, y) = (3, 4). This window is the only one created here, so log entries 1
// and 2 are its own.
TEST_F(WindowTest, CreationSendsCreateFirstThenSizeAndMove) {
  int object = 0;
  HWND hwnd = CreateWindowExW(0, u"WuzoTestWindow", nullptr, 0, 3, 4, 50, 60, nullptr, nullptr,
                              nullptr, &object);
  created_.push_back(hwnd);
  ASSERT_NE(nullptr, hwnd);
  EXPECT_EQ(&object, g_create_param);
  std::vector<UINT> expected = {WM_CREATE, WM_SIZE, WM_MOVE};
  EXPECT_EQ(expected, MessagesTo(hwnd));
  EXPECT_EQ(MAKELPARAM(50, 60), log_[1].lparam);
  EXPECT_EQ(MAKELPARAM(3, 4), log_[2].lparam);
}

// An unknown class name, and WS_CHILD without a parent, each return null and set their own last
// error.
TEST_F(WindowTest, CreationFailures) {
  EXPECT_EQ(nullptr, CreateWindowExW(0, u"NoSuchClass", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS), GetLastError());
  EXPECT_EQ(nullptr, CreateWindowExW(0, u"WuzoTestWindow", nullptr, WS_CHILD, 0, 0, 1, 1,
                                     nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD), GetLastError());
}

// The refused cases are a width or height one past kMaxWindowExtent, both sides far over it, and
// positions where x + width or y + height would pass INT32_MAX (INT32_MAX - 5 + 10).
TEST_F(WindowTest, ASizeBeyondTheLimitIsRefusedAndChangesNothing) {
  const int kMax = platform::kMaxWindowExtent;
  struct Case {
    int x, y, width, height;
  } refused[] = {
      {0, 0, kMax + 1, 10}, {0, 0, 10, kMax + 1}, {0, 0, 100000, 100000},
      {INT32_MAX - 5, 0, 10, 10}, {0, INT32_MAX - 5, 10, 10},
  };
  for (const Case& c : refused) {
    SetLastError(0);
    EXPECT_EQ(nullptr, CreateWindowExW(0, u"WuzoTestWindow", nullptr, 0, c.x, c.y, c.width,
                                       c.height, nullptr, nullptr, nullptr, nullptr))
        << c.width << "x" << c.height;
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  }
  // A width of exactly kMax is accepted, giving the rectangle 5..kMax+5 by 6..26. Each refusal
  // below has to leave that rectangle alone.
  HWND hwnd = Make(nullptr, 5, 6, kMax, 20);
  ASSERT_NE(nullptr, hwnd);
  for (const Case& c : refused) {
    log_.clear();
    SetLastError(0);
    EXPECT_FALSE(SetWindowPos(hwnd, nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    // A refused SetWindowPos sends no message at all.
    EXPECT_TRUE(log_.empty());
    RECT r;
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    EXPECT_EQ(5, r.left);
    EXPECT_EQ(kMax + 5, r.right);
    EXPECT_EQ(26, r.bottom);
  }
  // Only the size is checked when the position stays.
  EXPECT_TRUE(SetWindowPos(hwnd, nullptr, INT32_MAX, 0, 30, 40, SWP_NOZORDER | SWP_NOMOVE));
}

TEST_F(WindowTest, DefaultSizeIsTheWorkArea) {
  // Passing CW_USEDEFAULT for x and width puts the window's right and bottom edges on the work
  // area's edges. Style 0 keeps it hidden.
  HWND hwnd = Make(nullptr, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0);
  RECT r;
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  RECT work = platform::WorkArea();
  EXPECT_EQ(work.right, r.right);
  EXPECT_EQ(work.bottom, r.bottom);
}

// WM_DESTROY goes parent first, depth first (top, a, a1, b). WM_NCDESTROY runs in exactly the
// reverse order, so top gets it last. Handles that were destroyed are not handed out again to the
// next window created.
TEST_F(WindowTest, DestroySendsDestroyParentFirstAndNcDestroyLast) {
  HWND top = Make(nullptr, 0, 0, 100, 100);
  HWND a = Make(top, 0, 0, 10, 10);
  HWND a1 = Make(a, 0, 0, 5, 5);
  HWND b = Make(top, 20, 0, 10, 10);
  log_.clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> seen;
  for (const Logged& l : log_) {
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) seen.push_back({l.hwnd, l.message});
  }
  std::vector<std::pair<HWND, UINT>> expected = {
      {top, WM_DESTROY},   {a, WM_DESTROY},     {a1, WM_DESTROY},     {b, WM_DESTROY},
      {b, WM_NCDESTROY},   {a1, WM_NCDESTROY},  {a, WM_NCDESTROY},    {top, WM_NCDESTROY}};
  EXPECT_EQ(expected, seen);
  for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
  HWND again = Make(nullptr, 0, 0, 1, 1);
  for (HWND h : {top, a, a1, b}) EXPECT_NE(h, again);
}

// A popup created with a parent window takes it as its owner, which GetParent also reports.
// Destroying the owner takes the popup with it but leaves an unrelated popup alone.
TEST_F(WindowTest, DestroyingAnOwnerDestroysOwnedWindows) {
  HWND owner = Make(nullptr, 0, 0, 10, 10);
  HWND other = Make(nullptr, 0, 0, 10, 10, WS_POPUP);
  HWND popup = CreateWindowExW(0, u"WuzoTestWindow", nullptr, WS_POPUP, 0, 0, 5, 5, owner,
                               nullptr, nullptr, nullptr);
  EXPECT_EQ(owner, GetWindow(popup, GW_OWNER));
  EXPECT_EQ(owner, GetParent(popup));
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_TRUE(IsWindow(other));
}

// Each case starts from the state the previous one left. The first repeats the creation rectangle
// and so sends nothing. SWP_NOMOVE ignores its (0,0) and SWP_NOSIZE ignores its 1x1. The last case
// leaves x = 6 and right = 6 + 70 = 76.
TEST_F(WindowTest, SetWindowPosSendsMoveAndSizeOnlyOnChange) {
  struct Case {
    int x, y, cx, cy;
    UINT flags;
    bool move, size;
  } cases[] = {
      {10, 10, 50, 50, SWP_NOZORDER, false, false},
      {11, 10, 50, 50, SWP_NOZORDER, true, false},
      {11, 10, 51, 50, SWP_NOZORDER, false, true},
      {0, 0, 60, 60, SWP_NOZORDER | SWP_NOMOVE, false, true},
      {5, 5, 1, 1, SWP_NOZORDER | SWP_NOSIZE, true, false},
      {6, 6, 70, 70, SWP_NOZORDER, true, true},
  };
  HWND hwnd = Make(nullptr, 10, 10, 50, 50);
  for (const Case& c : cases) {
    log_.clear();
    SetWindowPos(hwnd, nullptr, c.x, c.y, c.cx, c.cy, c.flags);
    std::vector<UINT> got = MessagesTo(hwnd);
    bool moved = std::count(got.begin(), got.end(), static_cast<UINT>(WM_MOVE)) == 1;
    bool sized = std::count(got.begin(), got.end(), static_cast<UINT>(WM_SIZE)) == 1;
    EXPECT_EQ(c.move, moved) << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
    EXPECT_EQ(c.size, sized) << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
  }
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(6, r.left);
  EXPECT_EQ(76, r.right);
  // Only the height changes here, and the last logged message carries the new size (70, 71).
  MoveWindow(hwnd, 6, 6, 70, 71, TRUE);
  EXPECT_EQ(MAKELPARAM(70, 71), log_.back().lparam);
}

TEST_F(WindowTest, LongsPropsAndText) {
  HWND hwnd = Make(nullptr, 0, 0, 10, 10);
  // A value wider than 32 bits comes back whole, so the GWL_USERDATA slot holds a full LONG_PTR.
  // The set call returns the previous value, 0.
  LONG_PTR big = static_cast<LONG_PTR>(0x123456789ABCLL);
  EXPECT_EQ(0, SetWindowLongW(hwnd, GWL_USERDATA, big));
  EXPECT_EQ(big, GetWindowLongW(hwnd, GWL_USERDATA));
  SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(hwnd));  // the bit only

  int a = 0, b = 0;
  // Props store pointers by name. RemovePropW returns the stored pointer, and afterwards the name
  // is gone.
  EXPECT_TRUE(SetPropW(hwnd, u"__A__", &a));
  EXPECT_TRUE(SetPropW(hwnd, u"__B__", &b));
  EXPECT_EQ(&a, GetPropW(hwnd, u"__A__"));
  EXPECT_EQ(&b, RemovePropW(hwnd, u"__B__"));
  EXPECT_EQ(nullptr, GetPropW(hwnd, u"__B__"));

  EXPECT_TRUE(SetWindowTextW(hwnd, u"wuzo"));
  WCHAR buf[16];
  // The count excludes the terminator. A 3-character buffer receives "wu" plus the terminator, so
  // the count is 2.
  EXPECT_EQ(4, GetWindowTextW(hwnd, buf, 16));
  EXPECT_EQ(std::u16string(u"wuzo"), buf);
  EXPECT_EQ(2, GetWindowTextW(hwnd, buf, 3));
  EXPECT_EQ(std::u16string(u"wu"), buf);
  EXPECT_EQ(4, GetWindowTextLengthW(hwnd));
  // The name comes back as it was registered, 14 characters long.
  EXPECT_EQ(14, GetClassNameW(hwnd, buf, 16));
  EXPECT_EQ(std::u16string(u"WuzoTestWindow"), buf);
}

// The base class's procedure, taken from GetClassInfoW, to which SuperProc forwards every message
// after counting it.
WNDPROC g_base_proc = nullptr;
int g_super_calls = 0;
LRESULT CALLBACK SuperProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  ++g_super_calls;
  return CallWindowProcW(g_base_proc, hwnd, message, wparam, lparam);
}

// The class is found by a lowercase name, so class names match without regard to case. Registering
// the same name twice fails with ERROR_CLASS_ALREADY_EXISTS. The three calls are WM_CREATE,
// WM_SIZE and WM_MOVE passing through SuperProc into LoggingProc; the counter is never reset.
TEST_F(WindowTest, SuperclassReadsTheBaseClassInfo) {
  WNDCLASSW wc{};
  ASSERT_TRUE(GetClassInfoW(nullptr, u"wuzotestwindow", &wc));
  g_base_proc = wc.lpfnWndProc;
  wc.lpfnWndProc = SuperProc;
  wc.lpszClassName = u"WuzoSuper";
  ASSERT_NE(0, RegisterClassW(&wc));
  EXPECT_EQ(0, RegisterClassW(&wc));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS), GetLastError());
  HWND hwnd = CreateWindowExW(0, u"WuzoSuper", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr);
  EXPECT_EQ(3, g_super_calls);  // create, size, move
  EXPECT_EQ(std::vector<UINT>({WM_CREATE, WM_SIZE, WM_MOVE}), MessagesTo(hwnd));
  EXPECT_FALSE(UnregisterClassW(u"WuzoSuper", nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS), GetLastError());
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClassW(u"WuzoSuper", nullptr));
}

// Children are listed in creation order until HWND_TOP moves `second` to the front. IsChild holds
// through any depth (top to inner via second). SetParent returns the previous parent, and it
// refuses a move that would put a window under its own descendant.
TEST_F(WindowTest, TreeAndZOrder) {
  HWND top = Make(nullptr, 0, 0, 100, 100);
  HWND first = Make(top, 0, 0, 10, 10);
  HWND second = Make(top, 0, 0, 10, 10);
  HWND inner = Make(second, 0, 0, 5, 5);
  EXPECT_EQ(first, GetWindow(top, GW_CHILD));
  EXPECT_EQ(second, GetWindow(first, GW_HWNDNEXT));
  EXPECT_EQ(nullptr, GetWindow(second, GW_HWNDNEXT));
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(second, GetWindow(top, GW_CHILD));
  EXPECT_EQ(first, GetWindow(second, GW_HWNDNEXT));
  EXPECT_TRUE(IsChild(top, inner));
  EXPECT_FALSE(IsChild(first, inner));
  EXPECT_EQ(second, GetParent(inner));
  EXPECT_EQ(top, GetAncestor(inner, GA_ROOT));
  EXPECT_EQ(second, SetParent(inner, first));
  EXPECT_TRUE(IsChild(first, inner));
  EXPECT_EQ(nullptr, SetParent(top, inner));  // a window cannot go under its own child
}

// The child sits at (10,20) inside the top window at (100,200), so the child's client point (1,2)
// maps to screen (111,222), which is (11,22) in top's client area; client areas start at the
// window's origin. Hit testing at (205,305) lands in the hidden child and at (305,405) in the
// disabled one, and both yield top; (99,199) lies outside every window.
TEST_F(WindowTest, CoordinatesAndHitTesting) {
  HWND top = Make(nullptr, 100, 200, 300, 300);
  HWND child = Make(top, 10, 20, 50, 50);
  HWND hidden = Make(top, 100, 100, 50, 50, 0);
  HWND disabled = Make(top, 200, 200, 50, 50, WS_VISIBLE | WS_DISABLED);
  POINT p{1, 2};
  ClientToScreen(child, &p);
  EXPECT_EQ(111, p.x);
  EXPECT_EQ(222, p.y);
  ScreenToClient(top, &p);
  EXPECT_EQ(11, p.x);
  EXPECT_EQ(22, p.y);
  POINT pts[1] = {{0, 0}};
  MapWindowPoints(child, nullptr, pts, 1);
  EXPECT_EQ(110, pts[0].x);
  RECT rc;
  GetClientRect(child, &rc);
  EXPECT_EQ(50, rc.right);
  EXPECT_EQ(0, rc.left);

  struct Case {
    POINT pt;
    HWND expected;
  } cases[] = {{{115, 225}, child}, {{205, 305}, top}, {{305, 405}, top}, {{99, 199}, nullptr}};
  (void)hidden;
  (void)disabled;
  for (const Case& c : cases) EXPECT_EQ(c.expected, WindowFromPoint(c.pt)) << c.pt.x;
}

// The class name matches without regard to case, and a null class matches any class.
TEST_F(WindowTest, FindWindowByClassAndTitle) {
  HWND hwnd = Make(nullptr, 0, 0, 1, 1);
  SetWindowTextW(hwnd, u"unique title for find");
  EXPECT_EQ(hwnd, FindWindowW(u"WUZOTESTWINDOW", u"unique title for find"));
  EXPECT_EQ(hwnd, FindWindowW(nullptr, u"unique title for find"));
  EXPECT_EQ(nullptr, FindWindowW(u"WuzoTestWindow", u"no such title in any process"));
}

// EnableWindow returns whether the window was disabled before the call: false, then true, then
// true. Disabling an already disabled window sends no WM_ENABLE.
TEST_F(WindowTest, EnableWindowReportsPreviousStateAndNotifies) {
  HWND hwnd = Make(nullptr, 0, 0, 1, 1);
  log_.clear();
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(EnableWindow(hwnd, FALSE));
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  std::vector<UINT> got = MessagesTo(hwnd);
  // Disabling the focus window also took the focus away.
  EXPECT_EQ(std::vector<UINT>({WM_KILLFOCUS, WM_ENABLE, WM_ENABLE}), got);
  EXPECT_EQ(nullptr, GetFocus());
}

TEST_F(WindowTest, InvalidationAndPaint) {
  HWND hwnd = Make(nullptr, 0, 0, 100, 100);
  // Lets the paint from creation finish so that the update region starts out empty.
  platform::RunUntilIdle();
  RECT r;
  EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));
  RECT a{10, 10, 20, 20}, b{30, 30, 40, 45};
  InvalidateRect(hwnd, &a, FALSE);
  InvalidateRect(hwnd, &b, FALSE);
  // The update rectangle is the bounding box of both invalidations: {10,10,40,45}.
  ASSERT_TRUE(GetUpdateRect(hwnd, &r, FALSE));
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(45, r.bottom);
  PAINTSTRUCT ps;
  // BeginPaint copies the update rectangle into rcPaint and validates it; with no DC hooks
  // installed there is no DC to paint with.
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  EXPECT_EQ(40, ps.rcPaint.right);
  EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));

  InvalidateRect(hwnd, nullptr, TRUE);
  ValidateRect(hwnd, nullptr);
  EXPECT_FALSE(GetUpdateRect(hwnd, &r, FALSE));

  InvalidateRect(hwnd, &a, TRUE);
  log_.clear();
  // With erase requested, WM_ERASEBKGND arrives after WM_PAINT has been delivered, not before it.
  // A second UpdateWindow finds nothing invalid and sends nothing.
  UpdateWindow(hwnd);
  EXPECT_EQ(std::vector<UINT>({WM_PAINT, WM_ERASEBKGND}), MessagesTo(hwnd));
  log_.clear();
  UpdateWindow(hwnd);
  EXPECT_TRUE(MessagesTo(hwnd).empty());
}

TEST_F(WindowTest, MonitorInfo) {
  // (-5,-5) lies off every monitor: MONITOR_DEFAULTTONEAREST still returns one, while
  // MONITOR_DEFAULTTONULL returns null.
  HMONITOR m = MonitorFromPoint(POINT{-5, -5}, MONITOR_DEFAULTTONEAREST);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(nullptr, MonitorFromPoint(POINT{-5, -5}, MONITOR_DEFAULTTONULL));
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfo(m, &info));
  // 40 bytes is cbSize (4) + rcMonitor (16) + rcWork (16) + dwFlags (4).
  EXPECT_EQ(40u, sizeof(info));
  EXPECT_EQ(platform::ScreenSize().cx, info.rcMonitor.right);
}

}  // namespace
