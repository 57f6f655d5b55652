// The kit's cairo backend: what the canvas and the shaders share. Unscaled
// bitmaps go straight to pixman, the library under cairo's image surfaces.
#ifndef WUZO_GFX_KIT_SK_CAIRO_H_
#define WUZO_GFX_KIT_SK_CAIRO_H_

#include <cairo.h>
#include <pixman.h>

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_matrix.h"
#include "gfx_kit/sk_shader.h"

namespace sk_cairo {

// A cairo image surface over the bitmap's pixels that keeps a shared copy of
// the bitmap alive as long as the surface lives; null for an empty bitmap or
// a stride cairo cannot use.
cairo_surface_t* CreateSurface(const SkBitmap& bitmap);

// A pixman image over the bitmap's pixels, for as long as the caller keeps
// the bitmap; null where CreateSurface would give null. Release it with
// pixman_image_unref.
pixman_image_t* CreateImage(const SkBitmap& bitmap);

void ToCairoMatrix(const SkMatrix& m, cairo_matrix_t* out);

cairo_extend_t ToExtend(SkShader::TileMode mode);

}  // namespace sk_cairo

#endif  // WUZO_GFX_KIT_SK_CAIRO_H_
