/*
 * Creates pixel refs that own a zeroed heap block freed on destruction, or borrow external pixels.
 */
#include "gfx_kit/sk_pixel_ref.h"

#include <cstdlib>

SkPixelRef* SkPixelRef::Allocate(size_t size) {
  // A zero size still requests one byte, since calloc(0) may return null and read as failure.
  return new SkPixelRef(std::calloc(size ? size : 1, 1), true);
}

SkPixelRef* SkPixelRef::WrapExternal(void* pixels) { return new SkPixelRef(pixels, false); }

SkPixelRef::~SkPixelRef() {
  if (owned_) std::free(pixels_);
}
