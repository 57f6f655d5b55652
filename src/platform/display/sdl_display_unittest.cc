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

// Xlib's macros (None, Status...) clash with other headers: it comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

// SDL's desktop services (D-Bus) keep allocations for the process's life;
// they are not ours to free. Read only by LeakSanitizer builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libSDL2\n"; }

namespace {

// A private X server (Xvfb) for the test's lifetime, or none when Xvfb is
// not installed.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                          "640x900x24", "-nolisten",  "tcp",      nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (pid_ && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Whether an X pixel shows `rgb` (the 565 → 888 widening may differ by a few
// steps per channel).
bool Shows(unsigned long pixel, unsigned rgb) {
  for (int shift : {16, 8, 0}) {
    int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(a - b) > 8) return false;
  }
  return true;
}

}  // namespace

TEST(SdlDisplayTest, ShowsTheScreenInADesktopWindow) {
  XServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("WUZO_DISPLAY", "sdl", 1);

  // A red screen with a white square at (10, 20).
  int w = platform::ScreenWidth(), h = platform::ScreenHeight();
  platform::SetScreenComposer([] {
    std::lock_guard<std::mutex> hold(platform::ScreenLock());
    platform::Surface s = platform::ScreenSurface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        reinterpret_cast<uint16_t*>(s.Row(y))[x] =
            (x >= 10 && x < 20 && y >= 20 && y < 30) ? 0xFFFF : 0xF800;
  });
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
  std::mutex seen_lock;
  std::condition_variable seen_cv;
  std::vector<platform::ScreenInput> seen;
  platform::SetScreenInputHandler([&](const platform::ScreenInput& in) {
    std::lock_guard<std::mutex> hold(seen_lock);
    seen.push_back(in);
    seen_cv.notify_all();
  });
  Window root_return, parent_return, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(x, DefaultRootWindow(x), &root_return, &parent_return, &children, &count);
  ASSERT_EQ(1u, count) << "one top-level window: the display's";
  Window window = children[0];
  XFree(children);
  // SDL takes a button's position from the pointer's last motion.
  XEvent motion{};
  motion.xmotion.type = MotionNotify;
  motion.xmotion.display = x;
  motion.xmotion.window = window;
  motion.xmotion.root = DefaultRootWindow(x);
  motion.xmotion.x = 30;
  motion.xmotion.y = 40;
  motion.xmotion.same_screen = True;
  XSendEvent(x, window, True, PointerMotionMask, &motion);
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = x;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(x);
    e.xbutton.x = 30;
    e.xbutton.y = 40;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(x, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XFlush(x);
  {
    std::unique_lock<std::mutex> hold(seen_lock);
    ASSERT_TRUE(seen_cv.wait_for(hold, std::chrono::seconds(30), [&] { return seen.size() >= 2; }));
    EXPECT_EQ(platform::ScreenInput::kPenDown, seen[0].type);
    EXPECT_EQ(30, seen[0].x);
    EXPECT_EQ(40, seen[0].y);
    EXPECT_EQ(platform::ScreenInput::kPenUp, seen[1].type);
  }
  XCloseDisplay(x);

  platform::StopScreenDisplay();
  platform::SetScreenInputHandler(nullptr);
  platform::InstallWindowSurfaces();
}
