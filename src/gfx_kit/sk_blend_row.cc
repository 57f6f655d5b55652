#include "gfx_kit/sk_blend_row.h"

#include <cstring>

namespace sk_blend_row {

namespace {

// x × y / 255 rounded to nearest, for 8-bit x and y.
inline unsigned MulDiv255(unsigned x, unsigned y) {
  const unsigned t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

void Over8888To565Scalar(uint16_t* dst, const uint32_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    const unsigned ia = 255 - (s >> 24);
    const unsigned p = dst[i];
    const unsigned r5 = p >> 11, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
    unsigned r = ((s >> 16) & 0xFF) + MulDiv255((r5 << 3) | (r5 >> 2), ia);
    unsigned g = ((s >> 8) & 0xFF) + MulDiv255((g6 << 2) | (g6 >> 4), ia);
    unsigned b = (s & 0xFF) + MulDiv255((b5 << 3) | (b5 >> 2), ia);
    r = r > 255 ? 255 : r;
    g = g > 255 ? 255 : g;
    b = b > 255 ? 255 : b;
    dst[i] = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  }
}

template <int N>
struct Vectors {
  typedef uint16_t U16 __attribute__((vector_size(2 * N)));
  typedef uint32_t U32 __attribute__((vector_size(4 * N)));
};

// N pixels in 16-bit lanes; d × (255 − a) + 128 plus its high byte stays
// below 65536.
template <int N>
struct Lanes {
  typedef typename Vectors<N>::U16 U16;
  typedef typename Vectors<N>::U32 U32;

  __attribute__((always_inline)) static void Over(const uint16_t* dst, const uint32_t* src,
                                                  U16* out) {
    U32 s32;
    std::memcpy(&s32, src, sizeof s32);
    U16 d;
    std::memcpy(&d, dst, sizeof d);
    // Two narrowings give every channel: green and blue in the low half of
    // a pixel, alpha and red in the high one.
    const U16 gb = __builtin_convertvector(s32 & 0xFFFF, U16);
    const U16 ar = __builtin_convertvector(s32 >> 16, U16);
    const U16 ia = 255 - (ar >> 8);
    const U16 r5 = d >> 11, g6 = (d >> 5) & 0x3F, b5 = d & 0x1F;
    U16 tr = ((r5 << 3) | (r5 >> 2)) * ia + 128;
    U16 tg = ((g6 << 2) | (g6 >> 4)) * ia + 128;
    U16 tb = ((b5 << 3) | (b5 >> 2)) * ia + 128;
    U16 r = (ar & 0xFF) + ((tr + (tr >> 8)) >> 8);
    U16 g = (gb >> 8) + ((tg + (tg >> 8)) >> 8);
    U16 b = (gb & 0xFF) + ((tb + (tb >> 8)) >> 8);
    r = r > 255 ? 255 : r;
    g = g > 255 ? 255 : g;
    b = b > 255 ? 255 : b;
    *out = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  }

  // REQUIRES: count >= N. The last N pixels are composited first, from the
  // pixels as they were, and stored last, so overlapping lanes agree.
  __attribute__((always_inline)) static void Row(uint16_t* dst, const uint32_t* src, int count) {
    const int last = count - N;
    U16 tail, d;
    Over(dst + last, src + last, &tail);
    for (int i = 0; i < last; i += N) {
      Over(dst + i, src + i, &d);
      std::memcpy(dst + i, &d, sizeof d);
    }
    std::memcpy(dst + last, &tail, sizeof tail);
  }
};

// Rows of N pixels or more go through N lanes; shorter ones through fewer.
template <int N>
__attribute__((always_inline)) inline void OverLanes(uint16_t* dst, const uint32_t* src,
                                                     int count) {
  if (count >= N)
    Lanes<N>::Row(dst, src, count);
  else if constexpr (N > 8)
    OverLanes<N / 2>(dst, src, count);
  else
    Over8888To565Scalar(dst, src, count);
}

void Over8888To565By8(uint16_t* dst, const uint32_t* src, int count) {
  OverLanes<8>(dst, src, count);
}

#if defined(__x86_64__) || defined(__i386__)
#define WUZO_HAVE_WIDE_ROUTINES 1
__attribute__((target("avx2"))) void Over8888To565By16(uint16_t* dst, const uint32_t* src,
                                                       int count) {
  OverLanes<16>(dst, src, count);
}

__attribute__((target("avx512bw,avx512vl,avx2"))) void Over8888To565By32(uint16_t* dst,
                                                                         const uint32_t* src,
                                                                         int count) {
  OverLanes<32>(dst, src, count);
}
#endif

std::vector<Over8888To565Routine> Routines() {
  std::vector<Over8888To565Routine> routines;
#ifdef WUZO_HAVE_WIDE_ROUTINES
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    routines.push_back(Over8888To565By32);
  if (__builtin_cpu_supports("avx2")) routines.push_back(Over8888To565By16);
#endif
  routines.push_back(Over8888To565By8);
  return routines;
}

}  // namespace

std::vector<Over8888To565Routine> Over8888To565Routines() { return Routines(); }

void Over8888To565(uint16_t* dst, const uint32_t* src, int count) {
  static const Over8888To565Routine routine = Routines().front();
  routine(dst, src, count);
}

}  // namespace sk_blend_row
