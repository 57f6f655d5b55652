/*
 * Keeps one process-wide image lookup function in an atomic. SetThemedImageSource swaps it in and
 * GetThemedImageNamed reads it, so both may run on any thread.
 */
#include "app/themed_images.h"

#include <atomic>

namespace app {

namespace {

std::atomic<ThemedImageSource> g_themed_image_source{nullptr};

}  // namespace

ThemedImageSource SetThemedImageSource(ThemedImageSource source) {
  return g_themed_image_source.exchange(source, std::memory_order_acq_rel);
}

SkBitmap* GetThemedImageNamed(const std::u16string& name) {
  ThemedImageSource source = g_themed_image_source.load(std::memory_order_acquire);
  // With no source installed the result is null and nothing is called.
  return source ? source(name) : nullptr;
}

}  // namespace app
