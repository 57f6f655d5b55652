/*
 * Implements the Background kinds the factories return as new objects: a solid fill, nine-image
 * frames and a Painter wrapper. The base class keeps the colour with a GDI brush made from it,
 * freeing the previous brush whenever a new one is made and the last one on destruction. A frame
 * looks its images up once, at construction, and checks them on every paint, so one made while an
 * image is missing stays blank.
 */
#include "views/background.h"

#include <memory>

#include "app/gfx/canvas.h"
#include "app/gfx/skia_utils.h"
#include "app/themed_images.h"
#include "gfx_kit/sk_bitmap.h"
#include "platform/gdi/gdi_brush.h"
#include "platform/gdi/gdi_object.h"
#include "views/painter.h"
#include "views/view.h"

namespace views {

namespace {

class SolidBackground : public Background {
 public:
  // Goes through SetNativeControlColor so the colour Paint reads and the native brush come from
  // the same value.
  explicit SolidBackground(SkColor color) { SetNativeControlColor(color); }

  void Paint(gfx::Canvas* canvas, View* /*view*/) const override {
    // drawColor fills the canvas's whole clip, not the view's bounds, blending the colour over
    // what is there.
    canvas->drawColor(get_color(), SkXfermode::kSrcOver_Mode);
  }
};

// The order the nine images are kept in.
enum ImagePart {
  kTopLeft,
  kTop,
  kTopRight,
  kLeft,
  kCenter,
  kRight,
  kBottomLeft,
  kBottom,
  kBottomRight,
  kImagePartCount
};

// Indexed by ImagePart, so both must keep the same order; the constructor appends each suffix to
// the prefix, e.g. u"pop_" gives u"pop_top_left" for kTopLeft.
const char16_t* const kImageSuffixes[kImagePartCount] = {
    u"top_left", u"top",         u"top_right", u"left",        u"center",
    u"right",    u"bottom_left", u"bottom",    u"bottom_right"};

// A frame of nine theme images: corners drawn as they are, edges tiled, the
// middle row stretched. Top-row rule kAlignedTop puts every top image at
// y 0; kAlignedOnTopRight aligns the top row on the top-right image's
// height.
class NineImageBackground : public Background {
 public:
  enum Rule { kAlignedTop, kAlignedOnTopRight };

  NineImageBackground(const char16_t* prefix, Rule rule) : rule_(rule) {
    for (int i = 0; i < kImagePartCount; ++i)
      images_[i] = app::GetThemedImageNamed(std::u16string(prefix) + kImageSuffixes[i]);
  }

  // Both checks return before anything is drawn. With left 4, center 10 and right 4 wide the view
  // needs width 18 or more; mw, the tiled and stretched middle column, is then width minus left
  // and right, 52 for a 60-wide view.
  void Paint(gfx::Canvas* canvas, View* view) const override {
    // Without a theme pack the images are missing; then nothing is painted.
    for (const SkBitmap* image : images_) {
      if (!image) return;
    }
    const SkBitmap& tl = *images_[kTopLeft];
    const SkBitmap& t = *images_[kTop];
    const SkBitmap& tr = *images_[kTopRight];
    const SkBitmap& l = *images_[kLeft];
    const SkBitmap& c = *images_[kCenter];
    const SkBitmap& r = *images_[kRight];
    const SkBitmap& bl = *images_[kBottomLeft];
    const SkBitmap& b = *images_[kBottom];
    const SkBitmap& br = *images_[kBottomRight];
    const int width = view->width();
    const int height = view->height();
    if (width < c.width() + r.width() + l.width() || height < bl.height() + l.height() + tl.height())
      return;

    const int mw = width - r.width() - l.width();
    if (rule_ == kAlignedTop) {
      const int mh = height - t.height() - b.height();
      canvas->DrawBitmapInt(tl, 0, 0);
      canvas->TileImageInt(t, tl.width(), 0, mw, t.height());
      canvas->DrawBitmapInt(tr, tl.width() + mw, 0);
      Stretch(canvas, l, 0, tl.height(), l.width(), mh);
      Stretch(canvas, c, l.width(), t.height(), mw, mh);
      Stretch(canvas, r, l.width() + mw, tr.height(), r.width(), mh);
      canvas->DrawBitmapInt(bl, 0, tl.height() + mh);
      canvas->TileImageInt(b, bl.width(), t.height() + mh, mw, b.height());
      canvas->DrawBitmapInt(br, bl.width() + mw, tr.height() + mh);
      return;
    }
    // Every top-row piece ends at y k, the top-right image's height, so shorter ones are lifted:
    // with top-right 12 and top-left 8 high, top-left is drawn at y 4. The bottom row starts at k
    // + mh, which is height minus the bottom image's height.
    const int mh = height - tr.height() - b.height();
    const int k = tr.height();
    canvas->DrawBitmapInt(tl, 0, k - tl.height());
    canvas->TileImageInt(t, tl.width(), k - t.height(), mw, t.height());
    canvas->DrawBitmapInt(tr, tl.width() + mw, 0);
    Stretch(canvas, l, 0, k, l.width(), mh);
    Stretch(canvas, c, l.width(), k, mw, mh);
    Stretch(canvas, r, l.width() + mw, k, r.width(), mh);
    canvas->DrawBitmapInt(bl, 0, k + mh);
    canvas->TileImageInt(b, bl.width(), k + mh, mw, b.height());
    canvas->DrawBitmapInt(br, bl.width() + mw, k + mh);
  }

 private:
  // Scales the whole image into the w by h rectangle, where TileImageInt repeats it instead.
  static void Stretch(gfx::Canvas* canvas, const SkBitmap& image, int x, int y, int w, int h) {
    canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), x, y, w, h, false);
  }

  Rule rule_;
  // Owned by the themed image source.
  SkBitmap* images_[kImagePartCount];
};

class PainterBackground : public Background {
 public:
  PainterBackground(bool owns_painter, Painter* painter)
      : owns_painter_(owns_painter), painter_(painter) {}
  ~PainterBackground() override {
    if (owns_painter_) delete painter_;
  }

  void Paint(gfx::Canvas* canvas, View* view) const override {
    Painter::PaintPainterAt(0, 0, view->width(), view->height(), canvas, painter_);
  }

 private:
  bool owns_painter_;
  Painter* painter_;
};

}  // namespace

Background::~Background() {
  if (native_control_brush_) DeleteObject(native_control_brush_);
}

void Background::SetNativeControlColor(SkColor color) {
  color_ = color;
  // Freeing the old brush first leaves at most one brush per background however often the colour
  // changes.
  if (native_control_brush_) DeleteObject(native_control_brush_);
  native_control_brush_ = CreateSolidBrush(SkColorToCOLORREF(color));
}

Background* Background::CreateSolidBackground(SkColor color) { return new SolidBackground(color); }

Background* Background::CreateInputBoxBackground() {
  return new NineImageBackground(u"input_box_", NineImageBackground::kAlignedTop);
}

Background* Background::CreatePopBackground() {
  return new NineImageBackground(u"pop_", NineImageBackground::kAlignedOnTopRight);
}

Background* Background::CreateSearchBoxBackground() {
  return new NineImageBackground(u"searchbox_input_", NineImageBackground::kAlignedOnTopRight);
}

Background* Background::CreateBackgroundFromPainter(bool owns_painter, Painter* painter) {
  return new PainterBackground(owns_painter, painter);
}

}  // namespace views
