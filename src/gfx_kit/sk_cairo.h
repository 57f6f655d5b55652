// The kit's cairo backend: what the canvas and the shaders share.
#ifndef WUZO_GFX_KIT_SK_CAIRO_H_
#define WUZO_GFX_KIT_SK_CAIRO_H_

#include <cairo.h>

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_matrix.h"
#include "gfx_kit/sk_shader.h"

namespace sk_cairo {

// A cairo image surface over the bitmap's pixels that keeps a shared copy of
// the bitmap alive as long as the surface lives; null for an empty bitmap or
// a stride cairo cannot use.
cairo_surface_t* CreateSurface(const SkBitmap& bitmap);

void ToCairoMatrix(const SkMatrix& m, cairo_matrix_t* out);

cairo_extend_t ToExtend(SkShader::TileMode mode);

}  // namespace sk_cairo

#endif  // WUZO_GFX_KIT_SK_CAIRO_H_
