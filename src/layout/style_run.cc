#include "layout/style_run.h"

#include <algorithm>

#include "layout/run_layout.h"
#include "platform/gdi/line_break.h"

namespace layout {

namespace {

// How many characters a first measure of a line takes; each further measure
// of the same line takes twice as many as the one before.
constexpr int kFirstMeasure = 32;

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
    if (measured < count && platform::IsHighSurrogate(text[measured - 1])) ++measured;
    const int fit = measure.FitCount(text, measured, max_extent, extent);
    // A character's width does not depend on what follows it, so what fits
    // of a prefix that does not fit whole is what fits of the whole text.
    if (fit < measured || measured == count) return fit;
    chunk = measured * 2;
  }
}

// The width of the `count` characters at `text`.
int Width(const TextMeasure& measure, const char16_t* text, int count) {
  int extent = 0;
  measure.FitCount(text, count, 0, &extent);
  return extent;
}

}  // namespace

gfx::Point TextRun::Layout(const TextMeasure& measure, RunDrawer* drawer, int left, int right,
                           gfx::Point start, int keep_width) const {
  const char16_t* text = text_.data();
  const int n = static_cast<int>(text_.size());
  const int line_width = right - left;
  const int line_height = measure.LineHeight();
  int x = start.x();
  int y = start.y();
  int pos = 0;
  while (true) {
    const int rest = n - pos;
    int extent = 0;
    const int fit = FitPrefix(measure, text + pos, rest, right - x, &extent);
    // This line's characters end at `line_end`.
    int line_end = n;
    if (fit < rest || x + extent + keep_width > right) {
      int limit = pos + fit;
      // Blanks hang past the edge; the run's end stays with what follows it.
      while (limit < n && platform::IsBreakBlank(text[limit])) ++limit;
      if (fit == rest) limit = n - 1;
      if (limit < n) {
        line_end = platform::LastLineBreak(text, n, pos, limit);
        if (line_end < 0) {
          if (x > left) {
            // The line holds runs before this one: the word starts the next.
            line_end = pos;
          } else if (fit < rest) {
            // A word wider than the line is cut where it stops fitting.
            line_end = pos + std::max(fit, 1);
            if (line_end < n && platform::IsLowSurrogate(text[line_end])) ++line_end;
          } else {
            // Nothing better fits a fresh line: what follows overflows.
            line_end = n;
          }
        }
      }
    }
    int next = line_end;
    while (next < n && platform::IsBreakBlank(text[next])) ++next;
    int shown = line_end;
    while (shown > pos && platform::IsBreakBlank(text[shown - 1])) --shown;
    if (shown > pos && drawer)
      drawer->DrawText(text_.substr(pos, shown - pos), color(), x, y, line_width, line_height);
    if (next == n) {
      // The last line. Blanks that overflow it hang past the edge, so it
      // ends there, or past it where a character wider than a line was cut.
      if (fit < rest) extent = std::max(Width(measure, text + pos, shown - pos), right - x);
      return gfx::Point(x + extent, y);
    }
    x = left;
    y += line_height;
    pos = next;
  }
}

int TextRun::KeepWidth(const TextMeasure& measure, char16_t before, int max_width) const {
  const int n = static_cast<int>(text_.size());
  if (before == 0 || n == 0 || platform::CanBreakBetween(before, text_[0])) return 0;
  int end = platform::NextLineBreak(text_.data(), n, 0);
  while (end > 0 && platform::IsBreakBlank(text_[end - 1])) --end;
  int extent = 0;
  const int fit = FitPrefix(measure, text_.data(), end, max_width, &extent);
  return fit < end ? max_width + 1 : extent;
}

char16_t TextRun::LastChar() const { return text_.empty() ? 0 : text_.back(); }

gfx::Point LineBreakRun::Layout(const TextMeasure& measure, RunDrawer* /*drawer*/, int left,
                                int /*right*/, gfx::Point start, int /*keep_width*/) const {
  return gfx::Point(left, start.y() + measure.LineHeight());
}

gfx::Point EmoticonRun::Layout(const TextMeasure& measure, RunDrawer* drawer, int left,
                               int right, gfx::Point start, int keep_width) const {
  const int size = measure.LineHeight();
  gfx::Point at = start;
  // It moves to the next line when it does not fit, or when what may not be
  // parted from it does not fit after it and the line holds runs before it.
  if (at.x() + size > right || (at.x() > left && at.x() + size + keep_width > right))
    at = gfx::Point(left, at.y() + size);
  if (drawer) drawer->DrawImage(image_name_, at.x(), at.y(), size);
  return gfx::Point(at.x() + size, at.y());
}

int EmoticonRun::KeepWidth(const TextMeasure& measure, char16_t before,
                           int /*max_width*/) const {
  return before == 0 || platform::CanBreakBetween(before, platform::kObjectReplacementChar)
             ? 0
             : measure.LineHeight();
}

char16_t EmoticonRun::LastChar() const { return platform::kObjectReplacementChar; }

}  // namespace layout
