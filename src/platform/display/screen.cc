/*
 * Holds the process's one screen in a state made on first use and never freed: its size (from
 * $WUZO_SCREEN), its RGB565 pixels, a dirty flag, the composer with its staleness check, and the
 * input handler. The composer, its check and the flag are guarded by ScreenLock(), and the input
 * handler by a lock of its own. Both the composer and the handler are copied out under their lock
 * and called outside it, so the callbacks can take locks themselves. ComposeScreen runs the
 * composer only when the screen is dirty or stale. SaveScreenPng composes, converts the pixels to
 * RGB under ScreenLock and writes them with libpng. Starting and stopping the display pass through
 * to the SDL front end.
 */
#include "platform/display/screen.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display/sdl_display.h"

namespace platform {

namespace {

struct ScreenState {
  int width = 480;
  int height = 800;
  // Matches the default width: 480 pixels × 2 bytes, already a multiple of 4. State() recomputes
  // it from the final width.
  int stride = 960;
  std::vector<uint8_t> pixels;
  bool dirty = true;
  ScreenComposer composer;
  std::function<bool()> stale;
  ScreenInputHandler input;
  std::mutex input_lock;
};

ScreenState& State() {
  // Allocated once and never deleted, so no destructor run at exit can leave a caller holding a
  // destroyed state.
  static ScreenState* state = [] {
    auto* s = new ScreenState;
    if (const char* env = std::getenv("WUZO_SCREEN")) {
      int w = 0, h = 0;
      // Both numbers must parse, and each must lie in 1..4096. For example, "240x320" gives 240 ×
      // 320, while "240" or "0x320" keep 480 × 800.
      if (std::sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
        s->width = w;
        s->height = h;
      }
    }
    // Two bytes per pixel, rounded up to a multiple of 4. For example, width 241 gives 482, which
    // rounds to 484.
    s->stride = (s->width * 2 + 3) & ~3;
    s->pixels.assign(static_cast<size_t>(s->stride) * s->height, 0);
    return s;
  }();
  return *state;
}

}  // namespace

int ScreenWidth() { return State().width; }
int ScreenHeight() { return State().height; }

bool IsHighResolutionScreen() {
  int a = ScreenWidth(), b = ScreenHeight();
  // Orientation does not matter: 800 × 480 counts as high resolution, 240 × 320 does not.
  return std::min(a, b) >= 480 && std::max(a, b) >= 640;
}

Surface ScreenSurface() {
  ScreenState& s = State();
  Surface surface;
  surface.bits = s.pixels.data();
  surface.width = s.width;
  surface.height = s.height;
  surface.stride = s.stride;
  surface.bpp = 16;
  return surface;
}

std::mutex& ScreenLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

void SetScreenComposer(ScreenComposer composer, std::function<bool()> stale) {
  std::lock_guard<std::mutex> hold(ScreenLock());
  State().composer = std::move(composer);
  State().stale = std::move(stale);
  // Set so that the new composer runs at the next composition even if nothing else changes.
  State().dirty = true;
}

void InvalidateScreen() {
  std::lock_guard<std::mutex> hold(ScreenLock());
  State().dirty = true;
}

void ComposeScreen() {
  // Compositions run one at a time, outside the screen lock, because the
  // composer asks the window system (and its lock) about windows.
  static std::mutex* composing = new std::mutex;
  std::lock_guard<std::mutex> one_at_a_time(*composing);
  ScreenState& s = State();
  ScreenComposer composer;
  std::function<bool()> stale;
  {
    std::lock_guard<std::mutex> hold(ScreenLock());
    // Copied under the lock and run after it is released, because the composer takes ScreenLock
    // itself around its blits.
    composer = s.composer;
    stale = s.stale;
  }
  // The staleness check runs outside ScreenLock, because it may query the window system.
  bool due = stale && stale();
  {
    std::lock_guard<std::mutex> hold(ScreenLock());
    due = due || s.dirty;
    // The flag is cleared before the composer runs. An invalidation that arrives during the
    // composition sets it again, so the next call composes once more.
    s.dirty = false;
  }
  if (due && composer) composer();
}

void BlitToScreen(const Surface& source, const RECT& src, int dst_x, int dst_y,
                  const GdiRegion* clip) {
  if (!source.IsValid()) return;
  Surface screen = ScreenSurface();
  // Clamps the requested rectangle to the source surface. If nothing is left, the function returns
  // without drawing.
  RECT s{std::max<LONG>(src.left, 0), std::max<LONG>(src.top, 0),
         std::min<LONG>(src.right, source.width), std::min<LONG>(src.bottom, source.height)};
  if (s.right <= s.left || s.bottom <= s.top) return;
  // Maps source coordinates to screen coordinates. For example, src.left 0 with dst_x 20 gives ox
  // 20, so source column 5 lands on screen column 25.
  int ox = dst_x - src.left, oy = dst_y - src.top;
  GdiRegion area(RECT{s.left + ox, s.top + oy, s.right + ox, s.bottom + oy});
  area.Intersect(screen.Bounds());
  // The destination is cut to the screen and then to the clip. An empty result yields no
  // rectangles, so nothing is drawn.
  if (clip) area.Intersect(*clip);
  for (const RECT& r : area.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      auto* out = reinterpret_cast<uint16_t*>(screen.Row(y)) + r.left;
      const uint8_t* in = source.Row(y - oy) + (r.left - ox) * (source.bpp / 8);
      int n = r.right - r.left;
      // 16-bit pixels are copied unchanged. Any other bpp is read as 32-bit pixels with red in
      // bits 16–23, green in 8–15 and blue in 0–7, each packed to RGB565.
      if (source.bpp == 16) {
        std::memcpy(out, in, static_cast<size_t>(n) * 2);
      } else {
        auto* in32 = reinterpret_cast<const uint32_t*>(in);
        for (int i = 0; i < n; ++i)
          out[i] = PackRgb565((in32[i] >> 16) & 0xFF, (in32[i] >> 8) & 0xFF, in32[i] & 0xFF);
      }
    }
  }
}

bool SaveScreenPng(const std::string& path) {
  InitScreen();
  // Composes before taking ScreenLock: the composer locks it itself, and std::mutex is not
  // recursive.
  ComposeScreen();
  std::vector<uint8_t> rgb;
  int width, height;
  {
    std::lock_guard<std::mutex> hold(ScreenLock());
    Surface screen = ScreenSurface();
    width = screen.width;
    height = screen.height;
    // Three bytes per pixel, rows packed without padding; this matches the row stride of width × 3
    // passed to libpng below.
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<const uint16_t*>(screen.Row(y));
      for (int x = 0; x < width; ++x) {
        unsigned r, g, b;
        UnpackRgb565(row[x], &r, &g, &b);
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
      }
    }
  }
  png_image image;
  // libpng's simplified API needs the structure zeroed with its version set before use.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Nonzero means the file was written; the null colormap is unused for PNG_FORMAT_RGB.
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

void SetScreenInputHandler(ScreenInputHandler handler) {
  ScreenState& s = State();
  std::lock_guard<std::mutex> hold(s.input_lock);
  s.input = std::move(handler);
}

void SetScreenInputHandlerIfUnset(ScreenInputHandler handler) {
  ScreenState& s = State();
  std::lock_guard<std::mutex> hold(s.input_lock);
  // Keeps a handler that was installed earlier, such as a test's.
  if (!s.input) s.input = std::move(handler);
}

void DeliverScreenInput(const ScreenInput& input) {
  ScreenState& s = State();
  ScreenInputHandler handler;
  {
    std::lock_guard<std::mutex> hold(s.input_lock);
    // Copied so that the handler runs without input_lock and may itself replace the handler.
    handler = s.input;
  }
  if (handler) handler(input);
}

bool ScreenDisplayWanted() {
  const char* env = std::getenv("WUZO_DISPLAY");
  // Only the exact value "sdl" counts; any other value or no variable at all means headless.
  return env && std::strcmp(env, "sdl") == 0;
}

// Short-circuits, so SDL is not touched unless the display is wanted.
bool StartScreenDisplay() { return ScreenDisplayWanted() && StartSdlDisplay(); }

std::string ScreenDisplayError() { return SdlDisplayError(); }

void StopScreenDisplay() { StopSdlDisplay(); }

}  // namespace platform
