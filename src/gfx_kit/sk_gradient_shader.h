// Linear and radial gradient shaders.
#ifndef WUZO_GFX_KIT_SK_GRADIENT_SHADER_H_
#define WUZO_GFX_KIT_SK_GRADIENT_SHADER_H_

#include "gfx_kit/sk_shader.h"

class SkGradientShader {
 public:
  // A gradient along pts[0] → pts[1]. `pos` holds `count` stops from 0 to 1
  // in increasing order, or is null for evenly spaced colours. Returns null
  // when count < 2.
  static SkShader* CreateLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[],
                                int count, SkShader::TileMode mode);
  // A gradient from `center` outwards to `radius`; as CreateLinear otherwise.
  static SkShader* CreateRadial(const SkPoint& center, SkScalar radius, const SkColor colors[],
                                const SkScalar pos[], int count, SkShader::TileMode mode);
};

#endif  // WUZO_GFX_KIT_SK_GRADIENT_SHADER_H_
