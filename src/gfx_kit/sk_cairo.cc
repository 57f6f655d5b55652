/*
 * Bridges kit bitmaps, matrices and tile modes to cairo and pixman. Formats is the one gate both
 * CreateSurface and CreateImage pass through, so they accept exactly the same bitmaps. The surface
 * owns a heap copy of the bitmap through cairo user data, freed by DeleteBitmap when cairo
 * destroys it; the pixman image owns nothing.
 */
#include "gfx_kit/sk_cairo.h"

namespace sk_cairo {
namespace {

// Only the address of this key matters; cairo uses it to find the bitmap copy attached to a
// surface.
cairo_user_data_key_t g_bitmap_key;

void DeleteBitmap(void* data) { delete static_cast<SkBitmap*>(data); }

// The bitmap's format for cairo and for pixman; false for a bitmap neither
// can draw (no pixels, no format, or rows not a multiple of 4 bytes apart).
bool Formats(const SkBitmap& bitmap, cairo_format_t* cairo, pixman_format_code_t* pixman) {
  // Also rejects rows shorter than width × bytes per pixel, e.g. 10 pixels of 4 bytes need
  // rowBytes of at least 40.
  if (bitmap.empty() || bitmap.isNull() || bitmap.rowBytes() % 4 != 0 ||
      static_cast<int>(bitmap.rowBytes()) < bitmap.width() * bitmap.bytesPerPixel()) {
    return false;
  }
  switch (bitmap.config()) {
    case SkBitmap::kRGB_565_Config:
      *cairo = CAIRO_FORMAT_RGB16_565;
      *pixman = PIXMAN_r5g6b5;
      return true;
    case SkBitmap::kARGB_8888_Config:
      *cairo = CAIRO_FORMAT_ARGB32;
      *pixman = PIXMAN_a8r8g8b8;
      return true;
    default:
      return false;
  }
}

}  // namespace

cairo_surface_t* CreateSurface(const SkBitmap& bitmap) {
  cairo_format_t format;
  pixman_format_code_t unused;
  if (!Formats(bitmap, &format, &unused)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(bitmap.getPixels()), format, bitmap.width(), bitmap.height(),
      static_cast<int>(bitmap.rowBytes()));
  // Cairo hands back an error surface rather than null; it is destroyed here, so callers only ever
  // see null.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // DeleteBitmap runs when the surface is destroyed, releasing this copy.
  cairo_surface_set_user_data(surface, &g_bitmap_key, new SkBitmap(bitmap), DeleteBitmap);
  return surface;
}

pixman_image_t* CreateImage(const SkBitmap& bitmap) {
  cairo_format_t unused;
  pixman_format_code_t format;
  if (!Formats(bitmap, &unused, &format)) return nullptr;
  // Pixman is given the pixels and stride directly and holds no reference to the bitmap.
  return pixman_image_create_bits(format, bitmap.width(), bitmap.height(),
                                  static_cast<uint32_t*>(bitmap.getPixels()),
                                  static_cast<int>(bitmap.rowBytes()));
}

void ToCairoMatrix(const SkMatrix& m, cairo_matrix_t* out) {
  double v[6];
  SkMatrixAccess::Get(m, v);
  // cairo_matrix_init takes xx, yx, xy, yy, x0, y0, in that order.
  cairo_matrix_init(out, v[0], v[1], v[2], v[3], v[4], v[5]);
}

cairo_extend_t ToExtend(SkShader::TileMode mode) {
  switch (mode) {
    case SkShader::kRepeat_TileMode:
      return CAIRO_EXTEND_REPEAT;
    case SkShader::kMirror_TileMode:
      return CAIRO_EXTEND_REFLECT;
    case SkShader::kClamp_TileMode:
      break;
  }
  // Clamp, and any mode not listed above, maps to PAD, which repeats the edge pixels.
  return CAIRO_EXTEND_PAD;
}

}  // namespace sk_cairo
