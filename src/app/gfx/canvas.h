// The surface every view paints on: a platform canvas (shapes and bitmaps
// drawn by the 2D kit into the 16-bit device) with integer drawing
// operations, and text measured and drawn by the platform's DrawTextW on the
// device's memory DC. Text follows the canvas's translation (truncated to
// whole pixels) and clip, but not its scale.
//
// UI thread only. A canvas made without a device must get one (Initialize)
// before anything is drawn on it.
#ifndef WUZO_APP_GFX_CANVAS_H_
#define WUZO_APP_GFX_CANVAS_H_

#include <string>

#include "app/gfx/platform_canvas.h"
#include "base/gfx/rect.h"

namespace gfx {

class Font;

class Canvas : public skia::PlatformCanvas {
 public:
  // How text is laid out (a bit set).
  enum TextFlags {
    TEXT_ALIGN_LEFT = 1,
    TEXT_ALIGN_CENTER = 2,
    TEXT_ALIGN_RIGHT = 4,
    TEXT_VALIGN_TOP = 8,
    TEXT_VALIGN_MIDDLE = 16,  // also the default
    TEXT_VALIGN_BOTTOM = 32,
    MULTI_LINE = 64,
    SHOW_PREFIX = 128,  // "&" marks a mnemonic; otherwise printed as is
    NO_ELLIPSIS = 512,  // a single line is cut without "..."
    CHARACTER_BREAK = 1024,  // multi-line text may break inside words
    FORCE_RTL_DIRECTIONALITY = 2048,
  };

  // A canvas with its own new device.
  Canvas(int width, int height, bool is_opaque);
  // A canvas without a device; the owner calls Initialize.
  Canvas();
  ~Canvas() override;

  // Intersects the clip; true when the clip is not empty afterwards.
  bool ClipRectInt(int x, int y, int w, int h);
  // False when the rectangle lies outside the clip's bounds.
  bool RectIntersectsClip(int x, int y, int w, int h) const;
  void TranslateInt(int x, int y);
  void ScaleInt(int x, int y);

  void FillRectInt(SkColor color, int x, int y, int w, int h);
  // A hairline frame of the pixels x..x+w-1 × y..y+h-1.
  void DrawRectInt(SkColor color, int x, int y, int w, int h);
  void DrawRectIntWithMode(SkColor color, int x, int y, int w, int h, SkXfermode::Mode mode);
  void DrawIntRectWithPaint(int left, int top, int right, int bottom, const SkPaint& paint);
  void DrawLineInt(SkColor color, int x1, int y1, int x2, int y2);
  // A dotted one-pixel frame just inside the rectangle.
  void DrawFocusRect(int x, int y, int w, int h);

  void DrawBitmapInt(const SkBitmap& bitmap, int x, int y);
  // The source rectangle of `bitmap` scaled into the destination rectangle;
  // nothing when either is empty or the destination is outside the clip.
  void DrawBitmapRectToRect(const SkBitmap& bitmap, int src_x, int src_y, int src_w, int src_h,
                            int dest_x, int dest_y, int dest_w, int dest_h, bool filter);
  void DrawBitmapRectToRectWithPaint(const SkBitmap& bitmap, int src_x, int src_y, int src_w,
                                     int src_h, int dest_x, int dest_y, int dest_w, int dest_h,
                                     bool filter, const SkPaint& paint);
  // Repeats `bitmap` over the rectangle, its top-left corner at (x, y).
  void TileImageInt(const SkBitmap& bitmap, int x, int y, int w, int h);
  // As TileImageInt, with the bitmap's point (src_x, src_y) at (dest_x, dest_y).
  void TileImageIntFrom(const SkBitmap& bitmap, int src_x, int src_y, int dest_x, int dest_y,
                        int w, int h);

  // Text in the rectangle with the locale's default alignment, vertically
  // centred on one line, "..." when cut.
  void DrawStringInt(const std::u16string& text, const Font& font, SkColor color, int x, int y,
                     int w, int h);
  void DrawStringInRect(const std::u16string& text, const Font& font, SkColor color,
                        const gfx::Rect& display_rect);
  void DrawStringWithFlags(const std::u16string& text, const Font& font, SkColor color, int x,
                           int y, int w, int h, int flags);
  void DrawStringWithHFONT(const std::u16string& text, HFONT font, SkColor color, int x, int y,
                           int w, int h, int flags);

  // The size `text` takes: `*width` is the width to lay it out in (0: as
  // wide as it needs) and becomes the width used; `*height` becomes its
  // height.
  static void SizeStringInt(const std::u16string& text, const Font& font, int* width,
                            int* height, int flags);

  // The DrawTextW format for `flags`.
  static int ComputeFormatFlags(int flags);
};

}  // namespace gfx

#endif  // WUZO_APP_GFX_CANVAS_H_
