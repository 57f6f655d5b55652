// RichLabel: a one-line label of several text runs side by side, each in
// its own font and colour, standing on one common bottom line. Its content
// is markup: a sequence of <text font_color font_family font_size
// font_weight>...</text> elements. Left, centre or right aligned within the
// view, centred vertically.
//
// UI thread only.
#ifndef WUZO_LAYOUT_RICH_LABEL_H_
#define WUZO_LAYOUT_RICH_LABEL_H_

#include <string>
#include <vector>

#include "app/gfx/font.h"
#include "gfx_kit/sk_types.h"
#include "views/view.h"

namespace layout {

class RichLabel : public views::View {
 public:
  enum Alignment { kLeft = 0, kCenter = 1, kRight = 2 };

  struct Run {
    std::u16string text;
    gfx::Font font;
    SkColor color = 0xFF000000;
    // The text's size in its font.
    int width = 0;
    int height = 0;
  };

  RichLabel() = default;

  // Replaces the runs by those of `markup` and repaints. Markup that is not
  // well-formed is logged and leaves no runs; elements other than "text"
  // are skipped.
  void SetMarkup(const std::u16string& markup);
  void set_alignment(Alignment alignment) { alignment_ = alignment; }
  const std::vector<Run>& runs() const { return runs_; }

  // View: the runs' total width by the tallest run.
  gfx::Size GetPreferredSize() override;
  void Paint(gfx::Canvas* canvas) override;

 private:
  std::vector<Run> runs_;
  Alignment alignment_ = kLeft;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_RICH_LABEL_H_
