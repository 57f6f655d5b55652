// StyledText: the program's rich text, a sequence of style runs (text,
// links, mentions, emoticons, line breaks) that it measures and paints
// wrapped within a width. A StyledTextParser fills it; a message record and
// its bubble share it through counted references.
//
// The last measured size is kept for the width and font it was measured
// with; refilling the text forgets it. Measuring and painting are for the
// UI thread.
#ifndef WUZO_LAYOUT_STYLED_TEXT_H_
#define WUZO_LAYOUT_STYLED_TEXT_H_

#include <memory>
#include <string>
#include <vector>

#include "base/ref_counted.h"
#include "layout/style_run.h"

namespace gfx {
class Canvas;
class Font;
}

namespace layout {

class RunDrawer;
class TextMeasure;

class StyledText : public base::RefCountedThreadSafe<StyledText> {
 public:
  StyledText() = default;
  StyledText(const StyledText&) = delete;
  StyledText& operator=(const StyledText&) = delete;

  // Drops every run and the remembered size.
  void Clear();
  void AddRun(std::unique_ptr<StyleRun> run);
  const std::vector<std::unique_ptr<StyleRun>>& runs() const { return runs_; }

  // `*width` in: the widest the text may be; out: the width it uses (its
  // own width when it fits on one line). `*height` out: its height. A width
  // of 0 gives height 0 and leaves the width.
  void CalculateSize(const gfx::Font& font, int* width, int* height);
  void CalculateSize(const TextMeasure& measure, int* width, int* height);

  // Draws the runs with their top-left at (x, y), wrapping within `width`.
  void Paint(gfx::Canvas* canvas, const gfx::Font& font, int x, int y, int width) const;
  void Paint(const TextMeasure& measure, RunDrawer* drawer, int x, int y, int width) const;

 private:
  friend class base::RefCountedThreadSafe<StyledText>;
  ~StyledText() = default;

  // Lays every run out from (x, y); returns the last end point.
  gfx::Point LayoutRuns(const TextMeasure& measure, RunDrawer* drawer, int x, int y,
                        int width) const;

  std::vector<std::unique_ptr<StyleRun>> runs_;
  // The last measurement: asked width and font, and its answer.
  bool cached_ = false;
  int cached_asked_width_ = 0;
  std::string cached_font_;
  int cached_width_ = 0;
  int cached_height_ = 0;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_STYLED_TEXT_H_
