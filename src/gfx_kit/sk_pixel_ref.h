// Pixel storage shared by bitmaps: copies of a bitmap share one SkPixelRef.
// Either owns a heap block or lends external pixels (a DIB section's bits).
#ifndef WUZO_GFX_KIT_SK_PIXEL_REF_H_
#define WUZO_GFX_KIT_SK_PIXEL_REF_H_

#include <atomic>
#include <cstddef>

#include "gfx_kit/sk_ref_cnt.h"

class SkPixelRef : public SkRefCnt {
 public:
  // Allocates `size` bytes; pixels() is null when the allocation failed.
  static SkPixelRef* Allocate(size_t size);
  // Wraps pixels owned by someone else, who keeps them alive longer.
  static SkPixelRef* WrapExternal(void* pixels);
  ~SkPixelRef() override;

  void* pixels() const { return pixels_; }
  // Locks count the readers and writers of the pixels; the pixels stay at
  // one address for the ref's whole life, so a lock is only bookkeeping.
  void lockPixels() const { lock_count_.fetch_add(1); }
  void unlockPixels() const { lock_count_.fetch_sub(1); }
  int getLockCount() const { return lock_count_.load(); }

 private:
  SkPixelRef(void* pixels, bool owned) : pixels_(pixels), owned_(owned) {}

  void* pixels_;
  bool owned_;
  mutable std::atomic<int> lock_count_{0};
};

#endif  // WUZO_GFX_KIT_SK_PIXEL_REF_H_
