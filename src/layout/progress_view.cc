/*
 * Paints ProgressView in one of two looks, chosen by box_style on each paint. Both looks fill
 * their rounded shape from the left to percent of its width, by clipping a plain rectangle to the
 * rounded outline. The box look also draws an optional icon, the caption and the percentage. The
 * bar look draws the caption below a 10-pixel bar.
 */
#include "layout/progress_view.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "base/string_printf.h"
#include "gfx_kit/sk_paint.h"
#include "gfx_kit/sk_path.h"

namespace layout {

namespace {

// Corner radius shared by the box outline, the bar and the fill's clip path, so the fill's rounded
// end matches the shape it sits in.
const SkScalar kRadius = 5.0f;
// The caption's and the percentage's distance from the box's sides.
const int kTextInset = 6;

// Fills `fill_width` pixels from the left of `shape` (clipped to it) in
// `color`.
void FillPart(gfx::Canvas* canvas, const SkRect& shape, int x, int y, int fill_width,
              int fill_height, SkColor color) {
  if (fill_width <= 0) return;
  SkPath path;
  path.addRoundRect(shape, kRadius, kRadius);
  canvas->save();
  // The clip is anti-aliased so the fill's rounded edge blends with the outline. The save and
  // restore keep this clip from reaching the text drawn afterwards.
  canvas->clipPath(path, SkRegion::kIntersect_Op, true);
  canvas->FillRectInt(color, x, y, fill_width, fill_height);
  canvas->restore();
}

}  // namespace

void ProgressView::SetWorkingCaption(const std::u16string& text) {
  caption = text + u"...";
  SchedulePaint();
}

void ProgressView::Paint(gfx::Canvas* canvas) {
  if (box_style) {
    PaintBox(canvas);
  } else {
    PaintBar(canvas);
  }
}

void ProgressView::PaintBox(gfx::Canvas* canvas) {
  const int W = width(), H = height();
  if (paint_background) {
    // The half-pixel inset centres the 1-pixel stroke on whole pixels, so the outline stays inside
    // the view and is not smeared across two pixels.
    SkRect box = SkRect::MakeLTRB(0.5f, 0.5f, W - 0.5f, H - 0.5f);
    SkPaint stroke;
    stroke.setAntiAlias(true);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1.0f);
    stroke.setColor(0xFF888888);
    canvas->drawRoundRect(box, kRadius, kRadius, stroke);
    // The fill width uses integer maths: a 200-wide box at 37 percent fills 200 * 37 / 100 = 74
    // pixels.
    FillPart(canvas, box, 0, 0, W * percent / 100, H, 0xFF83C0F7);
  }
  gfx::Rect text_rect(kTextInset, 0, W - kTextInset, H);
  if (!rotation_icon.empty()) {
    canvas->DrawBitmapInt(rotation_icon, 6, (H - rotation_icon.height()) / 2);
    int shift = rotation_icon.width() + 5;
    // The text rect moves right past the icon plus a 5-pixel gap and shrinks by the same amount,
    // so the right-aligned percentage still ends in the same place.
    text_rect.SetRect(text_rect.x() + shift, 0, text_rect.width() - shift, H);
  }
  gfx::Font font;
  canvas->DrawStringInRect(caption, font, 0xFF000000, text_rect);
  // The percentage keeps off the frame as far as the caption does on the left.
  canvas->DrawStringWithFlags(WideStringPrintf(u"%d%%", percent), font, 0xFF000000,
                              text_rect.x(), text_rect.y(), text_rect.width() - kTextInset,
                              text_rect.height(), gfx::Canvas::TEXT_ALIGN_RIGHT);
}

void ProgressView::PaintBar(gfx::Canvas* canvas) {
  const int W = width(), H = height();
  SkRect bar = SkRect::MakeXYWH(1, 2, W - 2, 10);
  SkPaint fill;
  fill.setAntiAlias(true);
  fill.setColor(0xFF7A7A7A);
  canvas->drawRoundRect(bar, kRadius, kRadius, fill);
  // The fill starts at the bar's own left edge. For example, 50 percent of a 102-wide view fills
  // (102 - 2) * 50 / 100 = 50 pixels from x 1.
  FillPart(canvas, bar, 1, 2, (W - 2) * percent / 100, 10, 0xFF29B6E4);
  canvas->DrawStringWithFlags(caption, gfx::Font(), 0xFF000000, 0, 14, W, H - 14,
                              gfx::Canvas::TEXT_ALIGN_CENTER | gfx::Canvas::TEXT_VALIGN_TOP);
}

}  // namespace layout
