#include "platform/gdi/span_blend.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/gdi/gdi_surface.h"

namespace platform {

namespace {

inline unsigned BlendChannel(unsigned c, unsigned d, unsigned a) {
  return (c * a + d * (255 - a) + 127) / 255;
}

void BlendRow565Scalar(uint16_t* dst, const uint8_t* coverage, int count, const BlendColor& c) {
  for (int i = 0; i < count; ++i) {
    const unsigned a = coverage[i];
    if (!a) continue;
    unsigned dr, dg, db;
    UnpackRgb565(dst[i], &dr, &dg, &db);
    dst[i] = PackRgb565(BlendChannel(c.r, dr, a), BlendChannel(c.g, dg, a),
                        BlendChannel(c.b, db, a));
  }
}

// N pixels in 16-bit lanes, and the colour spread over them. Every
// intermediate value fits: c × a + d × (255 − a) + 127 is at most
// 255 × 255 + 127.
template <int N>
struct Vectors {
  typedef uint16_t U16 __attribute__((vector_size(2 * N)));
  typedef uint8_t U8 __attribute__((vector_size(N)));
};

template <int N>
struct Lanes {
  typedef typename Vectors<N>::U16 U16;
  typedef typename Vectors<N>::U8 U8;

  explicit Lanes(const BlendColor& c) : r(U16{} + c.r), g(U16{} + c.g), b(U16{} + c.b) {}

  // The pixels `d` blended with the coverage `a`, into `*out`.
  __attribute__((always_inline)) void Mix(const U16& d, const U16& a, U16* out) const {
    const U16 ia = 255 - a;
    const U16 r5 = d >> 11, g6 = (d >> 5) & 0x3F, b5 = d & 0x1F;
    const U16 dr = (r5 << 3) | (r5 >> 2), dg = (g6 << 2) | (g6 >> 4), db = (b5 << 3) | (b5 >> 2);
    const U16 vr = r * a + dr * ia + 127, vg = g * a + dg * ia + 127, vb = b * a + db * ia + 127;
    // v / 255 is (v + 1 + (v >> 8)) >> 8 for every v here; the narrowing
    // shift to 5 or 6 bits folds into that one.
    const U16 tr = vr + 1 + (vr >> 8), tg = vg + 1 + (vg >> 8), tb = vb + 1 + (vb >> 8);
    *out = (tr & 0xF800) | ((tg >> 5) & 0x07E0) | (tb >> 11);
  }

  // Blends the N pixels at `dst` with the N coverage bytes at `coverage`
  // into `*out`.
  __attribute__((always_inline)) void Blend(const uint16_t* dst, const uint8_t* coverage,
                                            U16* out) const {
    U8 a8;
    std::memcpy(&a8, coverage, sizeof a8);
    U16 d;
    std::memcpy(&d, dst, sizeof d);
    Mix(d, __builtin_convertvector(a8, U16), out);
  }

  // REQUIRES: count >= N. The last N pixels are blended first, from the
  // pixels as they were, and stored last: where they overlap the lanes
  // before them both give the same values, so no pixel is blended twice.
  __attribute__((always_inline)) void BlendRow(uint16_t* dst, const uint8_t* coverage,
                                               int count) const {
    const int last = count - N;
    U16 tail, d;
    Blend(dst + last, coverage + last, &tail);
    for (int i = 0; i < last; i += N) {
      Blend(dst + i, coverage + i, &d);
      std::memcpy(dst + i, &d, sizeof d);
    }
    std::memcpy(dst + last, &tail, sizeof tail);
  }

  U16 r, g, b;
};

template <int N>
__attribute__((always_inline)) inline void BlendMaskLanes(uint8_t* dst, int stride,
                                                          const CoverageMask& mask,
                                                          const BlendColor& c) {
  const Lanes<N> wide(c);
  const Lanes<8> narrow(c);
  for (int y = 0; y < mask.height; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(dst + static_cast<intptr_t>(y) * stride);
    const uint8_t* cov = mask.coverage + static_cast<intptr_t>(y) * mask.coverage_stride;
    if (N > 8 && mask.width >= N)
      wide.BlendRow(row, cov, mask.width);
    else if (mask.width >= 8)
      narrow.BlendRow(row, cov, mask.width);
    else
      BlendRow565Scalar(row, cov, mask.width, c);
  }
}

void BlendMask565By8(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& c) {
  BlendMaskLanes<8>(dst, stride, mask, c);
}

#if defined(__x86_64__) || defined(__i386__)
#define WUZO_HAVE_AVX2_ROUTINE 1
__attribute__((target("avx2"))) void BlendMask565By16(uint8_t* dst, int stride,
                                                      const CoverageMask& mask,
                                                      const BlendColor& c) {
  BlendMaskLanes<16>(dst, stride, mask, c);
}

// Masked loads and stores cover a row of up to 32 pixels in one go, whatever
// its width.
__attribute__((target("avx512bw,avx512vl,avx2"))) void BlendMask565By32(uint8_t* dst, int stride,
                                                                        const CoverageMask& mask,
                                                                        const BlendColor& c) {
  typedef Lanes<32> L;
  const L lanes(c);
  for (int y = 0; y < mask.height; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(dst + static_cast<intptr_t>(y) * stride);
    const uint8_t* cov = mask.coverage + static_cast<intptr_t>(y) * mask.coverage_stride;
    for (int i = 0; i < mask.width; i += 32) {
      const int n = mask.width - i;
      const __mmask32 k = n >= 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1;
      const L::U16 a =
          reinterpret_cast<L::U16>(_mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(k, cov + i)));
      const L::U16 d = reinterpret_cast<L::U16>(_mm512_maskz_loadu_epi16(k, row + i));
      L::U16 out;
      lanes.Mix(d, a, &out);
      _mm512_mask_storeu_epi16(row + i, k, reinterpret_cast<__m512i>(out));
    }
  }
}
#endif

std::vector<BlendMask565Routine> Routines() {
  std::vector<BlendMask565Routine> routines;
#ifdef WUZO_HAVE_AVX2_ROUTINE
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    routines.push_back(BlendMask565By32);
  if (__builtin_cpu_supports("avx2")) routines.push_back(BlendMask565By16);
#endif
  routines.push_back(BlendMask565By8);
  return routines;
}

}  // namespace

BlendColor::BlendColor(unsigned red, unsigned green, unsigned blue)
    : r(static_cast<uint16_t>(red & 0xFF)),
      g(static_cast<uint16_t>(green & 0xFF)),
      b(static_cast<uint16_t>(blue & 0xFF)) {}

std::vector<BlendMask565Routine> BlendMask565Routines() { return Routines(); }

void BlendMask565(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& color) {
  static const BlendMask565Routine routine = Routines().front();
  routine(dst, stride, mask, color);
}

void BlendMask8888(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& c) {
  for (int y = 0; y < mask.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(dst + static_cast<intptr_t>(y) * stride);
    const uint8_t* cov = mask.coverage + static_cast<intptr_t>(y) * mask.coverage_stride;
    for (int x = 0; x < mask.width; ++x) {
      const unsigned a = cov[x];
      if (!a) continue;
      const uint32_t p = row[x];
      row[x] = 0xFF000000u | (BlendChannel(c.r, (p >> 16) & 0xFF, a) << 16) |
               (BlendChannel(c.g, (p >> 8) & 0xFF, a) << 8) | BlendChannel(c.b, p & 0xFF, a);
    }
  }
}

}  // namespace platform
