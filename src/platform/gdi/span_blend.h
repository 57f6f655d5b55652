// Blending 8-bit coverage masks (anti-aliased glyphs) in one solid colour
// into pixels. Each channel becomes
//   (colour × a + destination × (255 − a) + 127) / 255
// of 8-bit channels (RGB565 widened by bit replication, narrowed by
// truncation), so coverage 0 leaves a pixel as it was and 255 sets it to the
// colour. RGB565 rows are blended many pixels at a time (the widest vector
// unit the processor has) with exactly that integer arithmetic.
#ifndef WUZO_PLATFORM_GDI_SPAN_BLEND_H_
#define WUZO_PLATFORM_GDI_SPAN_BLEND_H_

#include <cstdint>
#include <vector>

namespace platform {

// A solid colour prepared for blending.
struct BlendColor {
  BlendColor(unsigned red, unsigned green, unsigned blue);
  uint16_t r, g, b;  // 8-bit channels
};

// A `width` × `height` mask; rows are `stride` bytes apart (for pixels) or
// `coverage_stride` bytes apart (for the mask).
struct CoverageMask {
  const uint8_t* coverage;
  int coverage_stride;
  int width;
  int height;
};

// What a mask gives over one solid background: its pixels blended in the
// colour over `background`, laid out like the mask's coverage (rows
// `coverage_stride` pixels apart).
struct SolidPixels {
  const uint16_t* pixels;
  uint16_t background;
};

// Blends the mask into the 565 pixels starting at `dst`.
void BlendMask565(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& color);

// The same pixels as BlendMask565; where a run of destination pixels all
// hold `solid.background` (text over a plain fill) they are copied from
// `solid.pixels` instead of blended.
// REQUIRES: `solid.pixels` is the mask blended in `color` over
// `solid.background`.
void BlendMask565(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& color,
                  const SolidPixels& solid);

// Blends the mask into 0x00RRGGBB pixels starting at `dst`; a pixel with
// coverage above 0 gets the top byte 0xFF, others are left untouched.
void BlendMask8888(uint8_t* dst, int stride, const CoverageMask& mask, const BlendColor& color);

typedef void (*BlendMask565Routine)(uint8_t* dst, int stride, const CoverageMask& mask,
                                    const BlendColor& color);
// Every 565 routine this processor runs, the one BlendMask565 uses first;
// they all give the same pixels.
std::vector<BlendMask565Routine> BlendMask565Routines();

typedef void (*BlendMask565SolidRoutine)(uint8_t* dst, int stride, const CoverageMask& mask,
                                         const BlendColor& color, const SolidPixels& solid);
// Every routine this processor runs for the second BlendMask565, the one it
// uses first.
std::vector<BlendMask565SolidRoutine> BlendMask565SolidRoutines();

}  // namespace platform

#endif  // WUZO_PLATFORM_GDI_SPAN_BLEND_H_
