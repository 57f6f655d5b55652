// Shaders give a paint its colour per pixel: a bitmap (tiled) or a gradient.
// A shader's local matrix maps its own space into the canvas's local space.
#ifndef WUZO_GFX_KIT_SK_SHADER_H_
#define WUZO_GFX_KIT_SK_SHADER_H_

#include "gfx_kit/sk_bitmap.h"
#include "gfx_kit/sk_matrix.h"
#include "gfx_kit/sk_ref_cnt.h"

typedef struct _cairo_pattern cairo_pattern_t;

class SkShader : public SkRefCnt {
 public:
  enum TileMode {
    kClamp_TileMode,   // the edge pixel or colour continues
    kRepeat_TileMode,  // the pattern repeats
    kMirror_TileMode,  // the pattern repeats, every other copy mirrored
  };

  void setLocalMatrix(const SkMatrix& m) { local_matrix_ = m; }
  const SkMatrix& getLocalMatrix() const { return local_matrix_; }
  void resetLocalMatrix() { local_matrix_.reset(); }

  // A shader drawing `bitmap` (which it keeps a shared copy of). The kit's
  // cairo backend supports only equal tile modes in x and y; `tmy` is used
  // when they differ.
  static SkShader* CreateBitmapShader(const SkBitmap& bitmap, TileMode tmx, TileMode tmy);

  // The backend's pattern for this shader with its local matrix applied, or
  // null. `filter` selects smooth sampling of bitmaps. The caller destroys it.
  virtual cairo_pattern_t* createPattern(bool filter) const = 0;

 protected:
  // Sets `pattern`'s matrix to the inverse of the local matrix and returns it.
  // If the local matrix cannot be inverted, destroys `pattern` and returns null.
  cairo_pattern_t* applyLocalMatrix(cairo_pattern_t* pattern) const;

 private:
  SkMatrix local_matrix_;
};

#endif  // WUZO_GFX_KIT_SK_SHADER_H_
