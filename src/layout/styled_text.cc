#include "layout/styled_text.h"

#include "layout/run_layout.h"

namespace layout {

void StyledText::Clear() {
  runs_.clear();
  cached_ = false;
}

void StyledText::AddRun(std::unique_ptr<StyleRun> run) {
  runs_.push_back(std::move(run));
  cached_ = false;
}

void StyledText::CalculateSize(const gfx::Font& font, int* width, int* height) {
  CalculateSize(FontTextMeasure(font), width, height);
}

void StyledText::CalculateSize(const TextMeasure& measure, int* width, int* height) {
  if (*width == 0) {
    *height = 0;
    return;
  }
  std::string font = measure.Key();
  if (!cached_ || cached_asked_width_ != *width || cached_font_ != font) {
    gfx::Point end = LayoutRuns(measure, nullptr, 0, 0, *width);
    cached_ = true;
    cached_asked_width_ = *width;
    cached_font_ = font;
    // One line uses only its own width; more lines use all of it.
    cached_width_ = end.y() < 1 ? end.x() : *width;
    cached_height_ = measure.LineHeight() + end.y();
  }
  *width = cached_width_;
  *height = cached_height_;
}

void StyledText::Paint(gfx::Canvas* canvas, const gfx::Font& font, int x, int y,
                       int width) const {
  CanvasRunDrawer drawer(canvas, font);
  Paint(FontTextMeasure(font), &drawer, x, y, width);
}

void StyledText::Paint(const TextMeasure& measure, RunDrawer* drawer, int x, int y,
                       int width) const {
  LayoutRuns(measure, drawer, x, y, width);
}

gfx::Point StyledText::LayoutRuns(const TextMeasure& measure, RunDrawer* drawer, int x, int y,
                                  int width) const {
  gfx::Point at(x, y);
  for (size_t i = 0; i < runs_.size(); ++i) {
    // A run whose end may not be parted from the next run's start needs
    // room for that start on its last line.
    const int keep_width =
        i + 1 < runs_.size() ? runs_[i + 1]->KeepWidth(measure, runs_[i]->LastChar(), width) : 0;
    at = runs_[i]->Layout(measure, drawer, x, x + width, at, keep_width);
  }
  return at;
}

}  // namespace layout
