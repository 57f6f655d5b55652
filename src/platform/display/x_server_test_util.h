// A private X server (Xvfb) for tests of desktop windows, and what a window
// manager sends them. Include it after every other header (Xlib).
#ifndef WUZO_PLATFORM_DISPLAY_X_SERVER_TEST_UTIL_H_
#define WUZO_PLATFORM_DISPLAY_X_SERVER_TEST_UTIL_H_

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace platform_testing {

// An Xvfb of 640x900 for the object's lifetime, or none (an empty display
// name) when Xvfb is not installed.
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
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // The display name (":N"), empty when no server runs.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace platform_testing

// Xlib's macros (None, Status...) clash with other headers: include this
// header after every other one.
#include <X11/Xlib.h>

namespace platform_testing {

// A connection to `server` that is told of every window mapped from now on
// (MapNotify, through the root window's substructure), or null.
inline Display* OpenDisplayToldOfMaps(const XServer& server) {
  Display* x = XOpenDisplay(server.display().c_str());
  if (!x) return nullptr;
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);
  return x;
}

// Asks `window` to close as a window manager's close button does.
inline void RequestWindowClose(Display* x, Window window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &e);
  XFlush(x);
}

}  // namespace platform_testing

#endif  // WUZO_PLATFORM_DISPLAY_X_SERVER_TEST_UTIL_H_
