/*
 * Implements SkBitmap's shared, reference-counted pixel storage. A bitmap holding an SkPixelRef
 * owns one reference to it, taken by the copy operations and setPixelRef and given back by
 * setPixelRef and the destructor, and pixels_ caches the ref's pixel address. setConfig drops the
 * pixels and sets format, size and stride; allocPixels or setPixels then attach storage, and the
 * address and fill helpers work on whatever pixels_ points at.
 */
#include "gfx_kit/sk_bitmap.h"

#include <limits>

#include "gfx_kit/sk_pixel_ref.h"

SkBitmap::SkBitmap(const SkBitmap& src)
    : config_(src.config_),
      width_(src.width_),
      height_(src.height_),
      row_bytes_(src.row_bytes_),
      opaque_(src.opaque_),
      pixel_ref_(src.pixel_ref_),
      pixels_(src.pixels_) {
  SkSafeRef(pixel_ref_);
}

SkBitmap& SkBitmap::operator=(const SkBitmap& src) {
  if (this != &src) {
    // The new reference is taken before the old one is dropped, so storage both bitmaps share is
    // not freed in between.
    SkSafeRef(src.pixel_ref_);
    SkSafeUnref(pixel_ref_);
    config_ = src.config_;
    width_ = src.width_;
    height_ = src.height_;
    row_bytes_ = src.row_bytes_;
    opaque_ = src.opaque_;
    pixel_ref_ = src.pixel_ref_;
    pixels_ = src.pixels_;
  }
  return *this;
}

SkBitmap::~SkBitmap() { SkSafeUnref(pixel_ref_); }

int SkBitmap::bytesPerPixel() const {
  switch (config_) {
    case kRGB_565_Config:
      return 2;
    case kARGB_8888_Config:
      return 4;
    default:
      return 0;
  }
}

void SkBitmap::setConfig(Config config, int width, int height, size_t rowBytes) {
  setPixelRef(nullptr);
  // A negative width or height makes both 0, an empty bitmap.
  if (width < 0 || height < 0) width = height = 0;
  config_ = config;
  width_ = width;
  height_ = height;
  // 16-bit rows are padded to 4 bytes, like a DIB section's.
  size_t tight = (static_cast<size_t>(width) * bytesPerPixel() + 3) & ~static_cast<size_t>(3);
  row_bytes_ = rowBytes ? rowBytes : tight;
  // Every configuration resets opaque_: true for 565, false for 8888.
  opaque_ = config == kRGB_565_Config;
}

bool SkBitmap::allocPixels() {
  if (config_ == kNo_Config) return false;
  // Refuses a stride and height whose product would overflow size_t before getSize multiplies
  // them.
  if (height_ > 0 && row_bytes_ > std::numeric_limits<size_t>::max() / height_) return false;
  SkPixelRef* ref = SkPixelRef::Allocate(getSize());
  // On failure the ref from Allocate is released and the bitmap keeps no pixels, as setConfig
  // already dropped them.
  if (!ref->pixels()) {
    ref->unref();
    return false;
  }
  setPixelRef(ref);
  // setPixelRef took its own reference, so Allocate's is given back here.
  ref->unref();
  return true;
}

void SkBitmap::setPixels(void* pixels) {
  if (!pixels) {
    setPixelRef(nullptr);
    return;
  }
  SkPixelRef* ref = SkPixelRef::WrapExternal(pixels);
  setPixelRef(ref);
  // As in allocPixels, setPixelRef holds the reference, so WrapExternal's is dropped.
  ref->unref();
}

void SkBitmap::reset() {
  setPixelRef(nullptr);
  *this = SkBitmap();
}

void SkBitmap::setPixelRef(SkPixelRef* ref) {
  SkSafeRef(ref);
  SkSafeUnref(pixel_ref_);
  pixel_ref_ = ref;
  // pixels_ follows the ref so getPixels and getAddr need no call through it.
  pixels_ = ref ? ref->pixels() : nullptr;
}

void SkBitmap::lockPixels() const {
  if (pixel_ref_) pixel_ref_->lockPixels();
}

void SkBitmap::unlockPixels() const {
  if (pixel_ref_) pixel_ref_->unlockPixels();
}

bool SkBitmap::isOpaque() const { return config_ == kRGB_565_Config || opaque_; }

void* SkBitmap::getAddr(int x, int y) const {
  // x and y are not checked against the size.
  if (!pixels_) return nullptr;
  return static_cast<uint8_t*>(pixels_) + static_cast<size_t>(y) * row_bytes_ +
         static_cast<size_t>(x) * bytesPerPixel();
}

uint32_t* SkBitmap::getAddr32(int x, int y) const { return static_cast<uint32_t*>(getAddr(x, y)); }

uint16_t* SkBitmap::getAddr16(int x, int y) const { return static_cast<uint16_t*>(getAddr(x, y)); }

void SkBitmap::eraseColor(SkColor c) const {
  if (!pixels_) return;
  if (config_ == kARGB_8888_Config) {
    // Premultiplied once and written row by row over row_bytes_, so row padding stays untouched.
    SkPMColor pm = SkPreMultiplyColor(c);
    for (int y = 0; y < height_; ++y) {
      uint32_t* row = getAddr32(0, y);
      for (int x = 0; x < width_; ++x) row[x] = pm;
    }
  } else if (config_ == kRGB_565_Config) {
    // Keeps the top 5, 6 and 5 bits of red, green and blue; alpha is dropped. Other configs are
    // not filled.
    uint16_t v = SkPack888To565(SkColorGetR(c), SkColorGetG(c), SkColorGetB(c));
    for (int y = 0; y < height_; ++y) {
      uint16_t* row = getAddr16(0, y);
      for (int x = 0; x < width_; ++x) row[x] = v;
    }
  }
}
