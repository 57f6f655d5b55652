// Integer arithmetic of the geometry types: 32-bit two's complement that
// wraps like the phone's, without the undefined behaviour of int overflow.
#ifndef WUZO_BASE_GFX_WRAPPING_ADD_H_
#define WUZO_BASE_GFX_WRAPPING_ADD_H_

#include <cstdint>

namespace gfx {

inline int WrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int WrappingSub(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace gfx

#endif  // WUZO_BASE_GFX_WRAPPING_ADD_H_
