/*
 * TextButtonBorder holds two nine-image frames, one for the hot state and one for the pushed
 * state. The images come either from consecutive resource-bundle IDs or from a caller's array of
 * 18. Paint chooses the pushed frame only when the view is a StateButton in the pushed state.
 * PaintImages then lays out the chosen frame: corners at natural size, top and bottom edges tiled,
 * and the sides and centre stretched without filtering. The insets are fixed and do not depend on
 * the images.
 */
#include "views/controls/button/text_button_border.h"

#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"
#include "views/controls/button/state_button.h"

namespace views {

namespace {

const int kFirstHotImage = 10625;
const int kFirstPushedImage = 10634;

// These are indexes into MBBImageSet::images, in the order the header lists.
enum { TL, T, TR, L, C, R, BL, B, BR };

}  // namespace

TextButtonBorder::TextButtonBorder() {
  ResourceBundle& bundle = ResourceBundle::GetSharedInstance();
  for (int i = 0; i < 9; ++i) {
    // Each set takes nine consecutive IDs from its first ID, and each bitmap is copied out of the
    // bundle into the set.
    hot_set_.images[i] = *bundle.GetBitmapNamed(kFirstHotImage + i);
    pushed_set_.images[i] = *bundle.GetBitmapNamed(kFirstPushedImage + i);
  }
}

// The array must hold 18 bitmaps: indexes 0 to 8 become the hot set and 9 to 17 the pushed set.
TextButtonBorder::TextButtonBorder(const SkBitmap images[18]) {
  for (int i = 0; i < 9; ++i) {
    hot_set_.images[i] = images[i];
    pushed_set_.images[i] = images[9 + i];
  }
}

// The constructor taking images is private, so this factory is the public way to build a border
// from custom images. The border is allocated with new.
TextButtonBorder* TextButtonBorder::TextButtonBorderWithImages(const SkBitmap images[18]) {
  return new TextButtonBorder(images);
}

TextButtonBorder::~TextButtonBorder() = default;

void TextButtonBorder::Paint(const View& view, gfx::Canvas* canvas) const {
  // A view that is not a StateButton casts to null and gets the hot frame.
  const auto* button = dynamic_cast<const StateButton*>(&view);
  bool pushed = button && button->GetState() == StateButton::STATE_PUSHED;
  PaintImages(view, canvas, pushed ? pushed_set_ : hot_set_);
}

// These equal TextButton's fallback padding, so content sits in the same place with or without
// this border.
void TextButtonBorder::GetInsets(gfx::Insets* insets) const { *insets = gfx::Insets(5, 6, 5, 6); }

void TextButtonBorder::PaintImages(const View& view, gfx::Canvas* canvas,
                                   const MBBImageSet& set) const {
  const SkBitmap* im = set.images;
  const int w = view.width();
  const int h = view.height();
  canvas->DrawBitmapInt(im[TL], 0, 0);
  // The top edge is tiled across the width left between the two top corners.
  canvas->TileImageInt(im[T], im[TL].width(), 0, w - im[TL].width() - im[TR].width(),
                       im[T].height());
  canvas->DrawBitmapInt(im[TR], w - im[TR].width(), 0);

  canvas->DrawBitmapRectToRect(im[L], 0, 0, im[L].width(), im[L].height(), 0, im[TL].height(),
                               im[L].width(), h - im[BL].height() - im[T].height(), false);
  // The centre is stretched over the area inside the four edges. The last argument turns filtering
  // off for the side and centre stretches.
  canvas->DrawBitmapRectToRect(im[C], 0, 0, im[C].width(), im[C].height(), im[TL].width(),
                               im[TL].height(), w - im[R].width() - im[L].width(),
                               h - im[B].height() - im[T].height(), false);
  canvas->DrawBitmapRectToRect(im[R], 0, 0, im[R].width(), im[R].height(), w - im[R].width(),
                               im[T].height(), im[R].width(), h - im[T].height() - im[B].height(),
                               false);

  // The bottom row mirrors the top: the corners are pinned to the bottom edge, and the bottom
  // image is tiled between them.
  canvas->DrawBitmapInt(im[BL], 0, h - im[BL].height());
  canvas->TileImageInt(im[B], im[BL].width(), h - im[B].height(),
                       w - im[BL].width() - im[BR].width(), im[B].height());
  canvas->DrawBitmapInt(im[BR], w - im[BR].width(), h - im[BR].height());
}

}  // namespace views
