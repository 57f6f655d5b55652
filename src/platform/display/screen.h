// platform/display/: the phone's one screen: window surfaces composed onto it, PNG dumps
// and the SDL2 desktop front end.
//
// The phone's one screen: RGB565 pixels, 480×800 unless $WUZO_SCREEN says
// otherwise ("240x320"...). Headless by default; with $WUZO_DISPLAY=sdl a
// desktop window shows it and turns mouse and keys into input.
//
// Every window draws into a surface of its own (screen_windows.h); a
// composer draws them onto the screen lazily: before a PNG dump, and on the
// display's tick while the screen is stale. The screen's pixels are guarded
// by ScreenLock().
#ifndef WUZO_PLATFORM_SCREEN_H_
#define WUZO_PLATFORM_SCREEN_H_

#include <functional>
#include <mutex>
#include <string>

#include "platform/gdi/gdi_surface.h"
#include "platform/gdi/region.h"
#include "platform/win_types.h"

namespace platform {

int ScreenWidth();
int ScreenHeight();
// Short side at least 480 and long side at least 640 pixels.
bool IsHighResolutionScreen();

// The screen's pixels (top-down RGB565, stride width × 2 rounded to 4).
Surface ScreenSurface();
std::mutex& ScreenLock();

// Draws every window onto the screen. Called without ScreenLock(); it takes
// the lock around its own blits. `stale`, when given, is asked at each
// composition point whether the screen is out of date although nobody
// invalidated it (a window moved or hid).
typedef std::function<void()> ScreenComposer;
void SetScreenComposer(ScreenComposer composer, std::function<bool()> stale = nullptr);
// Marks the screen as needing a new composition. Must not be called with the
// window system's wait lock held.
void InvalidateScreen();
// Runs the composer when the screen is invalidated or stale. One composition
// runs at a time.
void ComposeScreen();
// Writes the composed screen as an RGB PNG; false when the file cannot be
// written.
bool SaveScreenPng(const std::string& path);

// REQUIRES: ScreenLock() held (the composer's context). Copies the `src`
// rectangle of `source` so that its top-left lands at (dst_x, dst_y),
// limited to `clip` in screen coordinates (null: the whole screen).
void BlitToScreen(const Surface& source, const RECT& src, int dst_x, int dst_y,
                  const GdiRegion* clip);

// Input from the display, in screen pixels.
struct ScreenInput {
  enum Type { kPenDown, kPenMove, kPenUp, kKeyDown, kKeyUp, kChar };
  Type type;
  int x = 0;
  int y = 0;
  UINT key = 0;  // virtual-key code for kKeyDown/kKeyUp
  WCHAR ch = 0;  // character for kChar
};
// The window system receives input through this handler; it is called on
// the display's thread.
typedef std::function<void(const ScreenInput&)> ScreenInputHandler;
void SetScreenInputHandler(ScreenInputHandler handler);
// As SetScreenInputHandler, only when no handler is set.
void SetScreenInputHandlerIfUnset(ScreenInputHandler handler);
// Delivers input as the display would (tests use it to inject input).
void DeliverScreenInput(const ScreenInput& input);

// Start-up of the screen, once per process (later calls do nothing but
// answer as the first did): input from the display goes to the window
// system unless a handler is already set, and the desktop display starts
// when $WUZO_DISPLAY is "sdl". False when that display was asked for and
// could not open (ScreenDisplayError says why); the screen then runs
// headless. GetDC(hwnd) and SaveScreenPng call it themselves. (Window
// surfaces and their composition are installed when the program starts.)
bool InitScreen();

// Starts the desktop display when $WUZO_DISPLAY is "sdl"; returns whether a
// display runs. Harmless to call more than once.
bool StartScreenDisplay();
// True when $WUZO_DISPLAY asks for the desktop display.
bool ScreenDisplayWanted();
// Why the desktop display could not open (the failed call and SDL's error
// text); empty while no opening failed.
std::string ScreenDisplayError();
// Stops the display (joins its thread).
void StopScreenDisplay();

}  // namespace platform

#endif  // WUZO_PLATFORM_SCREEN_H_
