#include "layout/style_run.h"

#include <algorithm>

#include "layout/run_layout.h"

namespace layout {

gfx::Point TextRun::Layout(const TextMeasure& measure, RunDrawer* drawer, int left, int right,
                           gfx::Point start) const {
  const int n = static_cast<int>(text_.size());
  const int line_width = right - left;
  const int line_height = measure.LineHeight();
  int x = start.x();
  int y = start.y();
  int pos = 0;
  int extent = 0;
  int fit = measure.FitCount(text_.data(), n, right - x, &extent);
  while (fit < n - pos) {
    // Break at the last space that fits; the space opens the next line.
    int k = fit;
    while (k > 0 && text_[pos + k] != u' ') --k;
    if (k == 0) {
      // No space: break inside the word while the line is still mostly
      // free, else move the word to the next line. A fresh line always
      // takes at least one character, or a line narrower than one
      // character would never advance.
      k = x < start.x() + line_width / 2 ? fit : 0;
      if (x <= left) k = std::max(fit, 1);
    }
    // The last characters, forced onto their fresh line, end the text there.
    if (k >= n - pos) break;
    if (k > 0 && drawer) drawer->DrawText(text_.substr(pos, k), color(), x, y, line_width, line_height);
    x = left;
    y += line_height;
    pos += k;
    fit = measure.FitCount(text_.data() + pos, n - pos, line_width, &extent);
  }
  if (pos < n && drawer)
    drawer->DrawText(text_.substr(pos), color(), x, y, line_width, line_height);
  return gfx::Point(x + extent, y);
}

gfx::Point LineBreakRun::Layout(const TextMeasure& measure, RunDrawer* /*drawer*/, int left,
                                int /*right*/, gfx::Point start) const {
  return gfx::Point(left, start.y() + measure.LineHeight());
}

gfx::Point EmoticonRun::Layout(const TextMeasure& measure, RunDrawer* drawer, int left,
                               int right, gfx::Point start) const {
  const int size = measure.LineHeight();
  gfx::Point at = start;
  if (at.x() + size > right) at = gfx::Point(left, at.y() + size);
  if (drawer) drawer->DrawImage(image_name_, at.x(), at.y(), size);
  return gfx::Point(at.x() + size, at.y());
}

}  // namespace layout
