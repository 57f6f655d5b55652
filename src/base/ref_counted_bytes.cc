/*
 * Moves a vector's bytes into a new object by swap.
 */
#include "base/ref_counted_bytes.h"

RefCountedBytes* RefCountedBytes::TakeVector(std::vector<unsigned char>* to_destroy) {
  auto* bytes = new RefCountedBytes;
  bytes->data.swap(*to_destroy);
  return bytes;
}
