// ProgressView: a percentage with a caption, in two looks. The box look
// (the default) writes the caption and "N%" over an optional rounded box
// filled to the percentage, with an optional icon before the caption; the
// bar look draws a thin rounded bar filled to the percentage with the
// caption centred below it. The owner sets the fields and repaints.
//
// UI thread only.
#ifndef WUZO_LAYOUT_PROGRESS_VIEW_H_
#define WUZO_LAYOUT_PROGRESS_VIEW_H_

#include <string>

#include "gfx_kit/sk_bitmap.h"
#include "views/view.h"

namespace layout {

class ProgressView : public views::View {
 public:
  explicit ProgressView(bool paint_background) : paint_background(paint_background) {}

  // Sets the caption to `text` followed by "..." and repaints.
  void SetWorkingCaption(const std::u16string& text);

  // View:
  void Paint(gfx::Canvas* canvas) override;

  // 0 to 100; more overflows the shape and is clipped to it.
  int percent = 0;
  std::u16string caption;
  // Drawn before the caption in the box look when not empty.
  SkBitmap rotation_icon;
  // The box look's rounded box.
  bool paint_background;
  // False for the bar look.
  bool box_style = true;

 private:
  void PaintBox(gfx::Canvas* canvas);
  void PaintBar(gfx::Canvas* canvas);
};

}  // namespace layout

#endif  // WUZO_LAYOUT_PROGRESS_VIEW_H_
