#include "platform/gdi/span_blend.h"

#include <cstring>
#include <type_traits>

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

  // The N pixels at `dst` blended with the N coverage bytes at `coverage`,
  // into `*out`. With kSolid, N pixels that all hold the background are
  // taken from `solid` instead.
  template <bool kSolid>
  __attribute__((always_inline)) void Blend(const uint16_t* dst, const uint8_t* coverage,
                                            const uint16_t* solid, const U16& background,
                                            U16* out) const {
    U16 d;
    std::memcpy(&d, dst, sizeof d);
    if (kSolid && AllZero(d ^ background)) {
      std::memcpy(out, solid, sizeof *out);
      return;
    }
    U8 a8;
    std::memcpy(&a8, coverage, sizeof a8);
    Mix(d, __builtin_convertvector(a8, U16), out);
  }

  // REQUIRES: count >= N. The last N pixels are blended first, from the
  // pixels as they were, and stored last: where they overlap the lanes
  // before them both give the same values, so no pixel is blended twice.
  template <bool kSolid>
  __attribute__((always_inline)) void BlendRow(uint16_t* dst, const uint8_t* coverage,
                                               const uint16_t* solid, const U16& background,
                                               int count) const {
    const int last = count - N;
    U16 tail, d;
    Blend<kSolid>(dst + last, coverage + last, solid + last, background, &tail);
    for (int i = 0; i < last; i += N) {
      Blend<kSolid>(dst + i, coverage + i, solid + i, background, &d);
      std::memcpy(dst + i, &d, sizeof d);
    }
    std::memcpy(dst + last, &tail, sizeof tail);
  }

  // Whether every lane of `v` is 0.
  __attribute__((always_inline)) static bool AllZero(const U16& v) {
    uint64_t words[sizeof(U16) / 8];
    std::memcpy(words, &v, sizeof v);
    uint64_t any = 0;
    for (uint64_t word : words) any |= word;
    return any == 0;
  }

  U16 r, g, b;
};

// Rows as wide as N go through N lanes, narrower ones through 8 or one at
// a time. `solid` is null unless kSolid.
template <int N, bool kSolid>
__attribute__((always_inline)) inline void BlendMaskLanes(uint8_t* dst, int stride,
                                                          const CoverageMask& mask,
                                                          const BlendColor& c,
                                                          const SolidPixels* solid) {
  const Lanes<N> wide(c);
  const Lanes<8> narrow(c);
  const uint16_t background = kSolid ? solid->background : 0;
  const typename Lanes<N>::U16 wide_background = typename Lanes<N>::U16{} + background;
  const typename Lanes<8>::U16 narrow_background = typename Lanes<8>::U16{} + background;
  for (int y = 0; y < mask.height; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(dst + static_cast<intptr_t>(y) * stride);
    const intptr_t offset = static_cast<intptr_t>(y) * mask.coverage_stride;
    const uint8_t* cov = mask.coverage + offset;
    const uint16_t* pixels = kSolid ? solid->pixels + offset : nullptr;
    if (N > 8 && mask.width >= N)
      wide.template BlendRow<kSolid>(row, cov, pixels, wide_background, mask.width);
    else if (mask.width >= 8)
      narrow.template BlendRow<kSolid>(row, cov, pixels, narrow_background, mask.width);
    else
      BlendRow565Scalar(row, cov, mask.width, c);
  }
}

template <bool kSolid>
void BlendMask565By8(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& c,
                     const SolidPixels* solid) {
  BlendMaskLanes<8, kSolid>(dst, stride, mask, c, solid);
}

#if defined(__x86_64__) || defined(__i386__)
#define WUZO_HAVE_AVX2_ROUTINE 1
template <bool kSolid>
__attribute__((target("avx2"))) void BlendMask565By16(uint8_t* dst, int stride,
                                                      const CoverageMask& mask,
                                                      const BlendColor& c,
                                                      const SolidPixels* solid) {
  BlendMaskLanes<16, kSolid>(dst, stride, mask, c, solid);
}

// Masked loads and stores cover a row of up to 32 pixels in one go, whatever
// its width.
template <bool kSolid>
__attribute__((target("avx512bw,avx512vl,avx2"))) void BlendMask565By32(
    uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& c,
    const SolidPixels* solid) {
  typedef Lanes<32> L;
  const L lanes(c);
  const __m512i background = _mm512_set1_epi16(static_cast<short>(kSolid ? solid->background : 0));
  // Locals, so that the stores below cannot make the compiler read these again.
  const int width = mask.width, height = mask.height, coverage_stride = mask.coverage_stride;
  const uint8_t* const coverage = mask.coverage;
  const uint16_t* const pixels = kSolid ? solid->pixels : nullptr;
  if (kSolid && width <= 32) {
    // A glyph's rows mostly all lie on the background: look at every row
    // first, with no branch between the reads, then copy them all.
    const __mmask32 k = width == 32 ? ~__mmask32{0} : (__mmask32{1} << width) - 1;
    __mmask32 differ = 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = dst + static_cast<intptr_t>(y) * stride;
      differ |= _mm512_mask_cmpneq_epi16_mask(k, _mm512_maskz_loadu_epi16(k, row), background);
    }
    if (differ == 0) {
      for (int y = 0; y < height; ++y) {
        const uint16_t* kept = pixels + static_cast<intptr_t>(y) * coverage_stride;
        _mm512_mask_storeu_epi16(dst + static_cast<intptr_t>(y) * stride, k,
                                 _mm512_maskz_loadu_epi16(k, kept));
      }
      return;
    }
  }
  for (int y = 0; y < height; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(dst + static_cast<intptr_t>(y) * stride);
    const intptr_t offset = static_cast<intptr_t>(y) * coverage_stride;
    const uint8_t* cov = coverage + offset;
    for (int i = 0; i < width; i += 32) {
      const int n = width - i;
      const __mmask32 k = n >= 32 ? ~__mmask32{0} : (__mmask32{1} << n) - 1;
      const __m512i d = _mm512_maskz_loadu_epi16(k, row + i);
      __m512i out;
      if (kSolid && _mm512_mask_cmpneq_epi16_mask(k, d, background) == 0) {
        out = _mm512_maskz_loadu_epi16(k, pixels + offset + i);
      } else {
        const L::U16 a =
            reinterpret_cast<L::U16>(_mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(k, cov + i)));
        L::U16 mixed;
        lanes.Mix(reinterpret_cast<L::U16>(d), a, &mixed);
        out = reinterpret_cast<__m512i>(mixed);
      }
      _mm512_mask_storeu_epi16(row + i, k, out);
    }
  }
}
#endif

typedef void (*AnyRoutine)(uint8_t* dst, int stride, const CoverageMask& mask,
                           const BlendColor& color, const SolidPixels* solid);

template <AnyRoutine kRoutine>
void WithoutSolid(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& c) {
  kRoutine(dst, stride, mask, c, nullptr);
}

template <AnyRoutine kRoutine>
void WithSolid(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& c,
               const SolidPixels& solid) {
  kRoutine(dst, stride, mask, c, &solid);
}

// Every routine this processor runs, widest first: `pick` gives the one of
// N lanes in the form the caller wants.
template <typename Routine, typename Pick>
std::vector<Routine> Routines(Pick pick) {
  std::vector<Routine> routines;
#ifdef WUZO_HAVE_AVX2_ROUTINE
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    routines.push_back(pick(std::integral_constant<int, 32>()));
  if (__builtin_cpu_supports("avx2")) routines.push_back(pick(std::integral_constant<int, 16>()));
#endif
  routines.push_back(pick(std::integral_constant<int, 8>()));
  return routines;
}

template <bool kSolid, int N>
constexpr AnyRoutine RoutineOf() {
#ifdef WUZO_HAVE_AVX2_ROUTINE
  if constexpr (N == 32) return BlendMask565By32<kSolid>;
  if constexpr (N == 16) return BlendMask565By16<kSolid>;
#endif
  return BlendMask565By8<kSolid>;
}

std::vector<BlendMask565Routine> PlainRoutines() {
  return Routines<BlendMask565Routine>([](auto n) -> BlendMask565Routine {
    return WithoutSolid<RoutineOf<false, decltype(n)::value>()>;
  });
}

std::vector<BlendMask565SolidRoutine> SolidRoutines() {
  return Routines<BlendMask565SolidRoutine>([](auto n) -> BlendMask565SolidRoutine {
    return WithSolid<RoutineOf<true, decltype(n)::value>()>;
  });
}

}  // namespace

BlendColor::BlendColor(unsigned red, unsigned green, unsigned blue)
    : r(static_cast<uint16_t>(red & 0xFF)),
      g(static_cast<uint16_t>(green & 0xFF)),
      b(static_cast<uint16_t>(blue & 0xFF)) {}

std::vector<BlendMask565Routine> BlendMask565Routines() { return PlainRoutines(); }

std::vector<BlendMask565SolidRoutine> BlendMask565SolidRoutines() { return SolidRoutines(); }

void BlendMask565(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& color) {
  static const BlendMask565Routine routine = PlainRoutines().front();
  routine(dst, stride, mask, color);
}

void BlendMask565(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& color,
                  const SolidPixels& solid) {
  static const BlendMask565SolidRoutine routine = SolidRoutines().front();
  routine(dst, stride, mask, color, solid);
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
