#include "layout/style_run.h"

#include <algorithm>

#include "layout/run_layout.h"

namespace layout {

namespace {

// How many characters a first measure of a line takes; each further measure
// of the same line takes twice as many as the one before.
constexpr int kFirstMeasure = 32;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// How many of the `count` characters at `text` fit within `max_extent`,
// measuring at most about twice as many as fit, so that a line costs its own
// length however long the text. `*extent` is the width of all `count`
// characters when they all fit.
int FitPrefix(const TextMeasure& measure, const char16_t* text, int count, int max_extent,
              int* extent) {
  int chunk = kFirstMeasure;
  while (true) {
    int measured = std::min(chunk, count);
    // A surrogate pair is measured whole.
    if (measured < count && IsHighSurrogate(text[measured - 1])) ++measured;
    const int fit = measure.FitCount(text, measured, max_extent, extent);
    // Characters have fixed widths, so what fits of a prefix that does not
    // fit whole is what fits of the whole text.
    if (fit < measured || measured == count) return fit;
    chunk = measured * 2;
  }
}

}  // namespace

gfx::Point TextRun::Layout(const TextMeasure& measure, RunDrawer* drawer, int left, int right,
                           gfx::Point start) const {
  const int n = static_cast<int>(text_.size());
  const int line_width = right - left;
  const int line_height = measure.LineHeight();
  int x = start.x();
  int y = start.y();
  int pos = 0;
  int extent = 0;
  int fit = FitPrefix(measure, text_.data(), n, right - x, &extent);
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
    fit = FitPrefix(measure, text_.data() + pos, n - pos, line_width, &extent);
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
