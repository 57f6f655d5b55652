// A bitmap: a configuration (pixel format, size, row stride) plus shared
// pixel storage. Copying a bitmap is cheap: the copy shares the pixels.
//
// Formats: kRGB_565_Config (16-bit, no alpha, always opaque) and
// kARGB_8888_Config (premultiplied 0xAARRGGBB words).
#ifndef WUZO_GFX_KIT_SK_BITMAP_H_
#define WUZO_GFX_KIT_SK_BITMAP_H_

#include <cstddef>
#include <cstdint>

#include "gfx_kit/sk_types.h"

class SkPixelRef;

class SkBitmap {
 public:
  enum Config {
    kNo_Config,
    kRGB_565_Config,
    kARGB_8888_Config,
  };

  SkBitmap() = default;
  SkBitmap(const SkBitmap& src);
  SkBitmap& operator=(const SkBitmap& src);
  ~SkBitmap();

  // Sets format and size and drops any pixels. rowBytes 0 picks the tight
  // stride: width × bytes per pixel, rounded up to a multiple of 4.
  void setConfig(Config config, int width, int height, size_t rowBytes = 0);
  // Allocates zeroed pixels of the configured size; false when the
  // configuration is empty or memory is short.
  bool allocPixels();
  // Uses pixels owned by the caller, who keeps them alive as long as any copy
  // of this bitmap draws or reads them.
  void setPixels(void* pixels);
  // Back to an empty, configuration-less bitmap.
  void reset();

  void lockPixels() const;
  void unlockPixels() const;
  void* getPixels() const { return pixels_; }
  SkPixelRef* pixelRef() const { return pixel_ref_; }

  Config config() const { return config_; }
  int width() const { return width_; }
  int height() const { return height_; }
  size_t rowBytes() const { return row_bytes_; }
  int bytesPerPixel() const;
  size_t getSize() const { return row_bytes_ * static_cast<size_t>(height_); }

  // No pixels, or a zero size.
  bool empty() const { return width_ == 0 || height_ == 0; }
  bool isNull() const { return pixels_ == nullptr; }
  bool isOpaque() const;
  void setIsOpaque(bool opaque) { opaque_ = opaque; }

  uint32_t* getAddr32(int x, int y) const;
  uint16_t* getAddr16(int x, int y) const;
  void* getAddr(int x, int y) const;

  // Fills every pixel with the colour (premultiplied for 32-bit bitmaps,
  // truncated to 565 for 16-bit ones).
  void eraseColor(SkColor c) const;
  void eraseARGB(unsigned a, unsigned r, unsigned g, unsigned b) const {
    eraseColor(SkColorSetARGB(a, r, g, b));
  }

 private:
  void setPixelRef(SkPixelRef* ref);

  Config config_ = kNo_Config;
  int width_ = 0;
  int height_ = 0;
  size_t row_bytes_ = 0;
  bool opaque_ = false;
  SkPixelRef* pixel_ref_ = nullptr;  // one reference held
  void* pixels_ = nullptr;
};

#endif  // WUZO_GFX_KIT_SK_BITMAP_H_
