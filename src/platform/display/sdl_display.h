// The desktop front end of the screen: an SDL2 window on its own thread that
// shows the composed screen at up to 60 frames a second and turns the mouse
// into pen input and the keyboard into key and character input.
#ifndef WUZO_PLATFORM_SDL_DISPLAY_H_
#define WUZO_PLATFORM_SDL_DISPLAY_H_

namespace platform {

// Opens the window; false when SDL cannot (no desktop). Idempotent.
bool StartSdlDisplay();
void StopSdlDisplay();

// Blocks until the display has shown a frame composed after this call;
// false when no display runs.
bool WaitForSdlFrame();

}  // namespace platform

#endif  // WUZO_PLATFORM_SDL_DISPLAY_H_
