#include "platform/display/sdl_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/screen.h"
#include "platform/display/screen_windows.h"
#include "testing/child_process.h"

// Brings in Xlib, whose macros clash with other headers: it comes last.
#include "platform/display/x_server_test_util.h"
#include <X11/Xutil.h>

extern char** environ;

namespace {

using platform_testing::XServer;

// Whether an X pixel shows `rgb` (the 565 → 888 widening may differ by a few
// steps per channel).
bool Shows(unsigned long pixel, unsigned rgb) {
  for (int shift : {16, 8, 0}) {
    int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(a - b) > 8) return false;
  }
  return true;
}

// A red screen with a white square at (10, 20)-(20, 30).
void ComposeRedScreenWithWhiteSquare() {
  platform::SetScreenComposer([] {
    std::lock_guard<std::mutex> hold(platform::ScreenLock());
    platform::Surface s = platform::ScreenSurface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        reinterpret_cast<uint16_t*>(s.Row(y))[x] =
            (x >= 10 && x < 20 && y >= 20 && y < 30) ? 0xFFFF : 0xF800;
  });
}

// The display's one top-level window on the X screen; 0 when there is not
// exactly one.
Window TheTopLevelWindow(Display* x) {
  Window root_return, parent_return, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(x, DefaultRootWindow(x), &root_return, &parent_return, &children, &count);
  Window window = count == 1 ? children[0] : 0;
  if (children) XFree(children);
  return window;
}

// A left click at (`px`, `py`) of `window`.
void ClickAt(Display* x, Window window, int px, int py) {
  // SDL takes a button's position from the pointer's last motion.
  XEvent motion{};
  motion.xmotion.type = MotionNotify;
  motion.xmotion.display = x;
  motion.xmotion.window = window;
  motion.xmotion.root = DefaultRootWindow(x);
  motion.xmotion.x = px;
  motion.xmotion.y = py;
  motion.xmotion.same_screen = True;
  XSendEvent(x, window, True, PointerMotionMask, &motion);
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = x;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(x);
    e.xbutton.x = px;
    e.xbutton.y = py;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(x, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XFlush(x);
}

// Pen input the display delivers, waited for with a bound.
class PenRecorder {
 public:
  PenRecorder() {
    platform::SetScreenInputHandler([this](const platform::ScreenInput& in) {
      std::lock_guard<std::mutex> hold(lock_);
      seen_.push_back(in);
      cv_.notify_all();
    });
  }
  ~PenRecorder() { platform::SetScreenInputHandler(nullptr); }
  // The first `count` inputs; fewer when they do not come within 30 s.
  std::vector<platform::ScreenInput> WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    cv_.wait_for(hold, std::chrono::seconds(30), [&] { return seen_.size() >= count; });
    return seen_;
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  std::vector<platform::ScreenInput> seen_;
};

// On a small screen (set by the parent) under the parent's X server: the
// window is the screen magnified by argv[1], and a click at a window point
// arrives as pen input at that point divided by the factor. Exit codes tell
// which check failed.
WUZO_CHILD_MAIN(sdl_scaled_window) {
  if (argc != 2) return 10;
  const int scale = std::atoi(argv[1]);
  const int w = platform::ScreenWidth(), h = platform::ScreenHeight();
  ComposeRedScreenWithWhiteSquare();
  PenRecorder pen;
  if (!platform::StartScreenDisplay()) return 11;
  if (!platform::WaitForSdlFrame()) return 12;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 13;
  Window window = TheTopLevelWindow(x);
  if (!window) return 14;
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, window, &attributes);
  if (attributes.width != w * scale || attributes.height != h * scale) return 15;
  // Screen pixel (10, 20) is the white square's corner, (9, 19) still red.
  XImage* image = XGetImage(x, window, 0, 0, attributes.width, attributes.height, AllPlanes,
                            ZPixmap);
  if (!image) return 16;
  bool sharp = Shows(XGetPixel(image, 10 * scale, 20 * scale), 0xFFFFFF) &&
               Shows(XGetPixel(image, 20 * scale - 1, 30 * scale - 1), 0xFFFFFF) &&
               Shows(XGetPixel(image, 10 * scale - 1, 20 * scale - 1), 0xFF0000) &&
               Shows(XGetPixel(image, 20 * scale, 30 * scale), 0xFF0000);
  XDestroyImage(image);
  if (!sharp) return 17;
  ClickAt(x, window, 30 * scale + scale - 1, 40 * scale);
  std::vector<platform::ScreenInput> seen = pen.WaitFor(2);
  XCloseDisplay(x);
  platform::StopScreenDisplay();
  if (seen.size() < 2) return 18;
  if (seen[0].type != platform::ScreenInput::kPenDown || seen[0].x != 30 || seen[0].y != 40)
    return 19;
  if (seen[1].type != platform::ScreenInput::kPenUp) return 20;
  return 0;
}

// Under the parent's X server: a window manager's close request (what its
// close button sends) reaches the handler set for it, on the display's
// thread, and the display keeps running until it is stopped.
WUZO_CHILD_MAIN(sdl_closed_window) {
  std::mutex lock;
  std::condition_variable cv;
  bool closed = false;
  platform::SetSdlWindowClosedHandler([&] {
    std::lock_guard<std::mutex> hold(lock);
    closed = true;
    cv.notify_all();
  });
  if (!platform::StartScreenDisplay()) return 11;
  if (!platform::WaitForSdlFrame()) return 12;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 13;
  Window window = TheTopLevelWindow(x);
  if (!window) return 14;
  platform_testing::RequestWindowClose(x, window);
  bool heard;
  {
    std::unique_lock<std::mutex> hold(lock);
    heard = cv.wait_for(hold, std::chrono::seconds(20), [&] { return closed; });
  }
  const bool still_showing = platform::WaitForSdlFrame();
  platform::SetSdlWindowClosedHandler(nullptr);
  platform::StopScreenDisplay();
  XCloseDisplay(x);
  if (!heard) return 15;
  if (!still_showing) return 16;
  return 0;
}

}  // namespace

TEST(SdlDisplayTest, SmallScreensAreMagnifiedByAWholeFactorThatFitsTheDesktop) {
  struct Case {
    int screen_w, screen_h, desk_w, desk_h, scale;
  } cases[] = {
      {240, 320, 1920, 1050, 3},  // 960 pixels high: readable, fits
      {240, 320, 640, 900, 2},    // three times would not fit
      {320, 240, 1920, 1050, 3},
      {480, 800, 1920, 1050, 1},  // already readable
      {480, 800, 400, 600, 1},    // never below one
      {400, 400, 1920, 1050, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.scale, platform::SdlWindowScale(c.screen_w, c.screen_h, c.desk_w, c.desk_h))
        << c.screen_w << "x" << c.screen_h << " on " << c.desk_w << "x" << c.desk_h;
  }
}

TEST(SdlDisplayTest, SmallScreenWindowIsMagnifiedAndThePenMappedBack) {
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  // The private X screen is 640x900: a 240x320 phone is shown twice its size.
  EXPECT_EQ(0, wuzo_testing::RunChild("sdl_scaled_window", {"2"},
                                      {{"DISPLAY", server.display()},
                                       {"WUZO_DISPLAY", "sdl"},
                                       {"WUZO_SCREEN", "240x320"}}));
}

TEST(SdlDisplayTest, ClosingTheWindowCallsItsHandler) {
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  EXPECT_EQ(0, wuzo_testing::RunChild("sdl_closed_window", {},
                                      {{"DISPLAY", server.display()},
                                       {"WUZO_DISPLAY", "sdl"},
                                       {"WUZO_SCREEN", "240x320"}}));
}

TEST(SdlDisplayTest, ShowsTheScreenInADesktopWindow) {
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("WUZO_DISPLAY", "sdl", 1);

  int w = platform::ScreenWidth(), h = platform::ScreenHeight();
  ComposeRedScreenWithWhiteSquare();
  ASSERT_TRUE(platform::StartScreenDisplay());
  ASSERT_TRUE(platform::WaitForSdlFrame());

  Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(nullptr, x);
  XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, 640, 900, AllPlanes, ZPixmap);
  ASSERT_NE(nullptr, image);
  // Find the window by its first red pixel.
  int left = -1, top = -1;
  for (int y = 0; y < 900 && top < 0; ++y)
    for (int px = 0; px < 640; ++px)
      if (Shows(XGetPixel(image, px, y), 0xFF0000)) {
        left = px;
        top = y;
        break;
      }
  ASSERT_GE(left, 0) << "no window on the X screen";
  EXPECT_TRUE(Shows(XGetPixel(image, left + 10, top + 20), 0xFFFFFF));
  EXPECT_TRUE(Shows(XGetPixel(image, left + w - 1, top + h - 1), 0xFF0000));
  if (left + w < 640) {
    EXPECT_FALSE(Shows(XGetPixel(image, left + w, top), 0xFF0000));
  }
  XDestroyImage(image);

  // A click on the window comes back as pen input in screen pixels.
  PenRecorder pen;
  Window window = TheTopLevelWindow(x);
  ASSERT_NE(0u, window) << "one top-level window: the display's";
  ClickAt(x, window, 30, 40);
  std::vector<platform::ScreenInput> seen = pen.WaitFor(2);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(platform::ScreenInput::kPenDown, seen[0].type);
  EXPECT_EQ(30, seen[0].x);
  EXPECT_EQ(40, seen[0].y);
  EXPECT_EQ(platform::ScreenInput::kPenUp, seen[1].type);
  XCloseDisplay(x);

  platform::StopScreenDisplay();
  platform::InstallWindowSurfaces();
}
