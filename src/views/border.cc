/*
 * Implements the Border kinds the factories return: empty insets, one-pixel coloured sides, and a
 * rounded shape that may stroke an outline and always clips the canvas. The base GetPath turns the
 * insets into the inner rectangle; the rounded kind overrides it with the rounded rectangle it
 * clips to, so its path and its clip agree.
 */
#include "views/border.h"

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_paint.h"
#include "gfx_kit/sk_path.h"
#include "views/view.h"

namespace views {

namespace {

// Shared by the outline and the inner clip, so both curves match.
const SkScalar kCornerRadius = 5.0f;
const SkColor kRoundedOutlineColor = 0xFF888888;

class EmptyBorder : public Border {
 public:
  EmptyBorder(int top, int left, int bottom, int right) : insets_(top, left, bottom, right) {}
  void Paint(const View& /*view*/, gfx::Canvas* /*canvas*/) const override {}
  void GetInsets(gfx::Insets* insets) const override { *insets = insets_; }

 private:
  const gfx::Insets insets_;
};

class SidedBorder : public Border {
 public:
  SidedBorder(SkColor top, SkColor left, SkColor bottom, SkColor right)
      : top_(top), left_(left), bottom_(bottom), right_(right) {}

  void Paint(const View& view, gfx::Canvas* canvas) const override {
    const int w = view.width();
    const int h = view.height();
    canvas->DrawLineInt(top_, 0, 0, w, 0);
    canvas->DrawLineInt(left_, 0, 0, 0, h);
    // Bottom and right lines sit on the view's last row and column: y 9 and x 9 for a 10 by 10
    // view.
    canvas->DrawLineInt(bottom_, 0, h - 1, w, h - 1);
    canvas->DrawLineInt(right_, w - 1, 0, w - 1, h - 1);
  }
  void GetInsets(gfx::Insets* insets) const override {
    insets->Set(Inset(top_), Inset(left_), Inset(bottom_), Inset(right_));
  }

 private:
  // A fully transparent side adds no inset; any other alpha gives 1.
  static int Inset(SkColor color) { return SkColorGetA(color) != 0 ? 1 : 0; }

  const SkColor top_, left_, bottom_, right_;
};

// The inside outline both rounded borders clip to.
void AddInnerRoundRect(SkPath* path, const View& view) {
  // For a 20 by 20 view the rectangle spans 0.5 to 18.5 on each axis.
  path->addRoundRect(SkRect::MakeLTRB(0.5f, 0.5f, SkIntToScalar(view.width()) - 1.5f,
                                      SkIntToScalar(view.height()) - 1.5f),
                     kCornerRadius, kCornerRadius);
}

class RoundedClipBorder : public Border {
 public:
  explicit RoundedClipBorder(bool outline) : outline_(outline) {}

  void Paint(const View& view, gfx::Canvas* canvas) const override {
    if (outline_) {
      SkPaint paint;
      paint.setAntiAlias(true);
      paint.setStyle(SkPaint::kStroke_Style);
      paint.setStrokeWidth(1.0f);
      paint.setColor(kRoundedOutlineColor);
      canvas->drawRoundRect(SkRect::MakeLTRB(0.5f, 0.5f, SkIntToScalar(view.width()) - 0.5f,
                                             SkIntToScalar(view.height()) - 0.5f),
                            kCornerRadius, kCornerRadius, paint);
    }
    SkPath inner;
    AddInnerRoundRect(&inner, view);
    // The clip is not restored, so whatever the caller draws on this canvas next stays inside the
    // rounded rectangle.
    canvas->clipPath(inner);
  }
  void GetInsets(gfx::Insets* insets) const override { insets->Set(1, 1, 1, 1); }
  void GetPath(SkPath* path, const View& view) const override { AddInnerRoundRect(path, view); }

 private:
  bool outline_;
};

}  // namespace

void Border::GetPath(SkPath* path, const View& view) const {
  gfx::Insets insets;
  GetInsets(&insets);
  // Insets top 1, left 2, bottom 3, right 4 on a 20 by 10 view give the rectangle from (2,1) to
  // (16,7).
  path->addRect(SkRect::MakeLTRB(SkIntToScalar(insets.left()), SkIntToScalar(insets.top()),
                                 SkIntToScalar(view.width() - insets.right()),
                                 SkIntToScalar(view.height() - insets.bottom())));
}

Border* Border::CreateEmptyBorder(int top, int left, int bottom, int right) {
  return new EmptyBorder(top, left, bottom, right);
}

Border* Border::CreateSidedBorder(SkColor top, SkColor left, SkColor bottom, SkColor right) {
  return new SidedBorder(top, left, bottom, right);
}

Border* Border::CreateRoundedBorder() { return new RoundedClipBorder(true); }

Border* Border::CreateRoundedClipBorder() { return new RoundedClipBorder(false); }

}  // namespace views
