// For the tests that build a screen in a child process on the headless
// screen of each size and read back the PNG it saved.
#ifndef WUZO_LAYOUT_SCREEN_TEST_UTIL_H_
#define WUZO_LAYOUT_SCREEN_TEST_UTIL_H_

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/gfx/codec/png_codec.h"
#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_types.h"
#include "platform/storage/file_test_support.h"

namespace layout {

// The screen sizes every screen is saved at; pixel sizes double on the big one.
struct ScreenCase {
  const char* screen;  // WUZO_SCREEN
  int width, height, scale;
};
inline constexpr ScreenCase kScreenCases[] = {{"240x320", 240, 320, 1}, {"480x800", 480, 800, 2}};

// True when a pixel of the decoded screen shows `color`: the screen is
// RGB565, so each channel within 8.
inline bool NearColour(uint32_t pixel, SkColor color) {
  for (int shift : {0, 8, 16}) {
    int a = (pixel >> shift) & 0xFF;
    int b = (color >> shift) & 0xFF;
    if (a - b > 8 || b - a > 8) return false;
  }
  return true;
}

// Decodes `file` of `folder` into `*screen`. With WUZO_KEEP_SCREEN_PNG set,
// also copies it there as `keep_name`, for looking at.
inline bool ReadSavedScreen(const platform::ScopedTestFolder& folder, const std::string& file,
                            const std::string& keep_name, SkBitmap* screen) {
  const std::string png = folder.Read(file);
  if (const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG"))
    std::ofstream(std::string(keep) + "/" + keep_name, std::ios::binary) << png;
  return gfx::PNGCodec::Decode(reinterpret_cast<const unsigned char*>(png.data()), png.size(),
                               screen);
}

}  // namespace layout

#endif  // WUZO_LAYOUT_SCREEN_TEST_UTIL_H_
