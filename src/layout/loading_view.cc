/*
 * Draws the themed image "dynamic" turned about the view's centre and moves the angle on by
 * kStepDegrees after each paint that found the image. A repeating timer, started at construction
 * and again when the view itself is shown, calls Tick, which only schedules a repaint; hiding the
 * view itself or destroying it stops the timer.
 */
#include "layout/loading_view.h"

#include "app/gfx/canvas.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/element_table.h"
#include "layout/themed_image.h"
#include "views/screen_metrics.h"

namespace layout {

namespace {

constexpr int kPreferredSize = 48;

}  // namespace

LoadingView::LoadingView() { StartTicking(); }

LoadingView::~LoadingView() { timer_.Stop(); }

gfx::Size LoadingView::GetPreferredSize() {
  int size = views::ScaleForScreen(kPreferredSize);
  return gfx::Size(size, size);
}

void LoadingView::Paint(gfx::Canvas* canvas) {
  // The frame and background first: a plate behind the white image is what
  // makes it visible on a light panel.
  View::Paint(canvas);
  SkBitmap image;
  if (!GetThemedImage("dynamic", &image)) return;
  const int iw = image.width();
  const int ih = image.height();
  canvas->save();
  // The point is the image's centre in view coordinates: a 48-pixel view with a 16-pixel image
  // gives (48 - 16) / 2 + 16 / 2 = 24. Drawing at minus half the size then rotates the image about
  // its own centre.
  canvas->translate(SkIntToScalar((width() - iw) / 2 + iw / 2),
                    SkIntToScalar((height() - ih) / 2 + ih / 2));
  canvas->rotate(SkIntToScalar(angle_));
  canvas->drawBitmap(image, SkIntToScalar(-(iw / 2)), SkIntToScalar(-(ih / 2)));
  canvas->restore();
  // Reached only after a successful draw, so a paint without the image leaves the angle as it was;
  // 315 + 45 wraps to 0.
  angle_ = (angle_ + kStepDegrees) % 360;
}

void LoadingView::VisibilityChanged(views::View* starting_from, bool is_visible) {
  // Changes that start at an ancestor are ignored, so the timer keeps running when only the parent
  // is hidden.
  if (starting_from != this) return;
  if (is_visible) {
    StartTicking();
  } else {
    timer_.Stop();
  }
}

void LoadingView::StartTicking() {
  // Stopping first means the first tick always comes a full kTickMs after this call.
  timer_.Stop();
  timer_.Start(base::TimeDelta::FromMilliseconds(kTickMs), this, &LoadingView::Tick);
}

views::View* BuildLoadingView(ConfigParser* /*parser*/, const TiXmlElement* /*element*/) {
  return new LoadingView;
}

}  // namespace layout
