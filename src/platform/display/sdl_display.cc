#include "platform/display/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/display/screen.h"

// SDL's desktop services (D-Bus) keep allocations for the process's life,
// also when SDL_Init fails and SDL_Quit has run: they are not ours to free.
// Every program with the display reads this, the program itself included,
// whose start that cannot open its window ends with a plain return. Read
// only by LeakSanitizer builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libSDL2\n"; }

namespace platform {

namespace {

// A small screen's window is magnified until its longer side reaches this.
const int kReadableSide = 800;

struct Display {
  std::mutex lock;
  std::condition_variable started_cv;
  std::thread thread;
  bool running = false;
  bool started = false;  // the thread finished opening (or failed)
  bool ok = false;
  std::string error;  // why the last opening failed, under `lock`
  std::atomic<bool> stop{false};
  std::condition_variable frame_cv;
  uint64_t frames = 0;  // frames shown, under `lock`
  std::function<void()> on_closed;  // under `lock`
};

Display& TheDisplay() {
  static Display* d = new Display;
  return *d;
}

// Virtual-key codes of the platform for the keys a phone has.
UINT VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  switch (key) {
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_RETURN:
      return 0x0D;
    case SDLK_ESCAPE:
      return 0x1B;
    case SDLK_SPACE:
      return 0x20;
    case SDLK_LEFT:
      return 0x25;
    case SDLK_UP:
      return 0x26;
    case SDLK_RIGHT:
      return 0x27;
    case SDLK_DOWN:
      return 0x28;
    case SDLK_DELETE:
      return 0x2E;
    case SDLK_F1:
      return 0x70;
    case SDLK_F2:
      return 0x71;
    default:
      return 0;
  }
}

// Decodes UTF-8 text input into UTF-16 character messages.
void DeliverText(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    char32_t c;
    int n;
    if (*p < 0x80) {
      c = *p;
      n = 1;
    } else if ((*p & 0xE0) == 0xC0) {
      c = *p & 0x1F;
      n = 2;
    } else if ((*p & 0xF0) == 0xE0) {
      c = *p & 0x0F;
      n = 3;
    } else {
      c = *p & 0x07;
      n = 4;
    }
    for (int i = 1; i < n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return;
      c = (c << 6) | (p[i] & 0x3F);
    }
    p += n;
    ScreenInput in{ScreenInput::kChar};
    if (c >= 0x10000) {
      c -= 0x10000;
      in.ch = static_cast<WCHAR>(0xD800 + (c >> 10));
      DeliverScreenInput(in);
      in.ch = static_cast<WCHAR>(0xDC00 + (c & 0x3FF));
    } else {
      in.ch = static_cast<WCHAR>(c);
    }
    DeliverScreenInput(in);
  }
}

// `scale` is the window's magnification: mouse positions divided by it are
// screen pixels.
void HandleEvent(Display* d, const SDL_Event& e, int scale, bool* pen_down) {
  ScreenInput in{ScreenInput::kPenMove};
  switch (e.type) {
    case SDL_QUIT: {
      std::function<void()> on_closed;
      {
        std::lock_guard<std::mutex> hold(d->lock);
        on_closed = d->on_closed;
      }
      if (on_closed) on_closed();
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return;
      in.type = e.type == SDL_MOUSEBUTTONDOWN ? ScreenInput::kPenDown : ScreenInput::kPenUp;
      *pen_down = e.type == SDL_MOUSEBUTTONDOWN;
      in.x = e.button.x / scale;
      in.y = e.button.y / scale;
      DeliverScreenInput(in);
      break;
    case SDL_MOUSEMOTION:
      if (!*pen_down) return;
      in.x = e.motion.x / scale;
      in.y = e.motion.y / scale;
      DeliverScreenInput(in);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      in.type = e.type == SDL_KEYDOWN ? ScreenInput::kKeyDown : ScreenInput::kKeyUp;
      in.key = VirtualKey(e.key.keysym.sym);
      if (in.key) DeliverScreenInput(in);
      // Keys that type no text still produce their characters.
      if (e.type == SDL_KEYDOWN && (in.key == 0x08 || in.key == 0x0D || in.key == 0x1B)) {
        ScreenInput ch{ScreenInput::kChar};
        ch.ch = static_cast<WCHAR>(in.key);
        DeliverScreenInput(ch);
      }
      break;
    case SDL_TEXTINPUT:
      DeliverText(e.text.text);
      break;
    default:
      break;
  }
}

// SDL's video drivers that draw into memory only: a window asked of them
// never reaches the desktop.
bool ShowsNothing(const char* driver) {
  if (!driver) return true;
  const std::string name = driver;
  return name == "offscreen" || name == "dummy";
}

void Run(Display* d) {
  int w = ScreenWidth(), h = ScreenHeight();
  int scale = 1;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // A plain software window: no OpenGL driver is needed to show 16-bit pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // Whole-factor magnification: each screen pixel a sharp square.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The first call that fails names itself in the error.
  const char* failed = nullptr;
  std::string driver_error;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    failed = "SDL_Init";
  } else if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
    // With no window system answering, SDL falls back to a driver that draws
    // into memory: the start would succeed and the user would see nothing.
    failed = "SDL_Init";
    driver_error = std::string("no window system answered; SDL chose its \"") +
                   SDL_GetCurrentVideoDriver() + "\" video driver, which shows no window";
  } else {
    SDL_Rect desk{0, 0, w, h};
    if (SDL_GetDisplayUsableBounds(0, &desk) != 0) desk = SDL_Rect{0, 0, w, h};
    scale = SdlWindowScale(w, h, desk.w, desk.h);
    window = SDL_CreateWindow("wuzo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale,
                              h * scale, 0);
    if (!window) failed = "SDL_CreateWindow";
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (window && !renderer) failed = "SDL_CreateRenderer";
    if (renderer)
      texture =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (renderer && !texture) failed = "SDL_CreateTexture";
  }
  const bool ok = failed == nullptr;
  {
    std::lock_guard<std::mutex> hold(d->lock);
    d->ok = ok;
    d->error = ok ? std::string()
                  : std::string(failed) + ": " +
                        (driver_error.empty() ? std::string(SDL_GetError()) : driver_error);
    d->started = true;
  }
  d->started_cv.notify_all();
  if (ok) {
    SDL_StartTextInput();
    bool pen_down = false;
    while (!d->stop.load()) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) HandleEvent(d, e, scale, &pen_down);
      ComposeScreen();
      {
        std::lock_guard<std::mutex> hold(ScreenLock());
        Surface s = ScreenSurface();
        SDL_UpdateTexture(texture, nullptr, s.bits, s.stride);
      }
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      {
        std::lock_guard<std::mutex> hold(d->lock);
        ++d->frames;
      }
      d->frame_cv.notify_all();
      SDL_Delay(16);
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace

int SdlWindowScale(int screen_width, int screen_height, int desk_width, int desk_height) {
  if (screen_width <= 0 || screen_height <= 0) return 1;
  const int longer = std::max(screen_width, screen_height);
  const int wanted = (kReadableSide + longer - 1) / longer;
  const int fits = std::min(desk_width / screen_width, desk_height / screen_height);
  return std::max(1, std::min(wanted, fits));
}

bool StartSdlDisplay() {
  Display& d = TheDisplay();
  std::unique_lock<std::mutex> hold(d.lock);
  if (d.running) return d.ok;
  d.running = true;
  d.started = false;
  d.stop = false;
  d.thread = std::thread(Run, &d);
  d.started_cv.wait(hold, [&] { return d.started; });
  if (!d.ok) {
    // The thread ends at once after a failed start; a program that gives up
    // then never stops the display, so it is joined here.
    std::thread failed = std::move(d.thread);
    hold.unlock();
    failed.join();
    return false;
  }
  return true;
}

std::string SdlDisplayError() {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.error;
}

void SetSdlWindowClosedHandler(std::function<void()> handler) {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> hold(d.lock);
  d.on_closed = std::move(handler);
}

void StopSdlDisplay() {
  Display& d = TheDisplay();
  std::thread thread;
  {
    std::lock_guard<std::mutex> hold(d.lock);
    if (!d.running) return;
    d.running = false;
    d.stop = true;
    thread = std::move(d.thread);
  }
  if (thread.joinable()) thread.join();
  d.frame_cv.notify_all();
}

bool WaitForSdlFrame() {
  Display& d = TheDisplay();
  std::unique_lock<std::mutex> hold(d.lock);
  if (!d.running || !d.ok) return false;
  // The frame being drawn now may have been composed before the call, so
  // wait for the one after it.
  uint64_t target = d.frames + 2;
  d.frame_cv.wait(hold, [&] { return d.frames >= target || !d.running; });
  return d.running;
}

}  // namespace platform
