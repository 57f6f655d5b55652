// Window surfaces and their composition onto the screen.
//
// Every window (top-level or child) draws into an RGB565 surface of its own,
// the size of its client area, made on first use and remade when the window's
// size changes. Paint DCs (BeginPaint) and window DCs (GetDC) draw into it.
// Composition walks the top-level windows from the bottom of the z-order up:
// each visible window's surface at its screen position, then its visible
// children, each clipped to its parent's client area. Surfaces of destroyed
// windows are dropped at the next composition.
#ifndef WUZO_PLATFORM_SCREEN_WINDOWS_H_
#define WUZO_PLATFORM_SCREEN_WINDOWS_H_

#include "platform/gdi/gdi_surface.h"
#include "platform/win_types.h"

namespace platform {

// Installs the paint DC hooks, the GetDC hooks and the screen composer.
// Runs at start-up (static initialisation of the GDI); tests that replaced
// the composer call it again to restore it.
void InstallWindowSurfaces();

// Draws every window onto the screen now (the installed composer).
void ComposeWindows();

// Number of window surfaces alive (tests).
int WindowSurfaceCount();

}  // namespace platform

#endif  // WUZO_PLATFORM_SCREEN_WINDOWS_H_
