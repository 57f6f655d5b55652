// The desktop front end of the screen: an SDL2 window on its own thread that
// shows the composed screen at up to 60 frames a second and turns the mouse
// into pen input and the keyboard into key and character input. A small
// screen is shown magnified by a whole factor, and the mouse is mapped back
// to screen pixels.
#ifndef WUZO_PLATFORM_SDL_DISPLAY_H_
#define WUZO_PLATFORM_SDL_DISPLAY_H_

#include <functional>
#include <string>

namespace platform {

// Opens the window; false when SDL cannot (no desktop). Idempotent.
bool StartSdlDisplay();
// Why the window could not open: the SDL call that failed and SDL's own
// error text. Empty while no opening failed.
std::string SdlDisplayError();
void StopSdlDisplay();

// Sets what runs, on the display's thread, when the user closes the desktop
// window (null: the close is ignored). It must not stop the display itself:
// that joins the thread it runs on.
void SetSdlWindowClosedHandler(std::function<void()> handler);

// Blocks until the display has shown a frame composed after this call;
// false when no display runs.
bool WaitForSdlFrame();

// The whole factor a screen of `screen_width` × `screen_height` is magnified
// by on a desktop whose usable area is `desk_width` × `desk_height`: the
// smallest that brings the screen's longer side to 800 pixels, but no more
// than fits on the desktop; at least 1.
int SdlWindowScale(int screen_width, int screen_height, int desk_width, int desk_height);

}  // namespace platform

#endif  // WUZO_PLATFORM_SDL_DISPLAY_H_
