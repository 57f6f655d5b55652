// What styled-text runs need to lay themselves out: a measure of the font
// (its line height and how many characters of a text fit in a width) and a
// drawer for what a run shows. Laying out with no drawer only measures.
//
// FontTextMeasure measures with the platform's text functions in a Font;
// CanvasRunDrawer draws on a canvas with the theme's emoticon images. Tests
// put fixed-width measures and recording drawers in their place.
#ifndef WUZO_LAYOUT_RUN_LAYOUT_H_
#define WUZO_LAYOUT_RUN_LAYOUT_H_

#include <string>

#include "app/gfx/font.h"
#include "gfx_kit/sk_types.h"

namespace gfx {
class Canvas;
}

namespace layout {

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The height of one line, at least 1.
  virtual int LineHeight() const = 0;
  // How many of the `count` characters at `text` fit within `max_extent`
  // pixels (0 when it is below the first character's width); `*extent`
  // becomes the width of all `count` characters.
  virtual int FitCount(const char16_t* text, int count, int max_extent, int* extent) const = 0;
  // Tells fonts apart: two measures with equal keys measure alike.
  virtual std::string Key() const = 0;
};

class RunDrawer {
 public:
  virtual ~RunDrawer() = default;
  // One line of text with its top-left at (x, y) in a rectangle `width`
  // wide and `height` high.
  virtual void DrawText(const std::u16string& text, SkColor color, int x, int y, int width,
                        int height) = 0;
  // The theme image `name` scaled into the square (x, y, size, size);
  // nothing when the theme has no such image.
  virtual void DrawImage(const std::u16string& name, int x, int y, int size) = 0;
};

// Measures in `font` (kept by reference: it must outlive the measure).
class FontTextMeasure : public TextMeasure {
 public:
  explicit FontTextMeasure(const gfx::Font& font) : font_(font) {}
  int LineHeight() const override;
  int FitCount(const char16_t* text, int count, int max_extent, int* extent) const override;
  std::string Key() const override;

 private:
  const gfx::Font& font_;
};

// Draws in `font` on `canvas` (neither owned).
class CanvasRunDrawer : public RunDrawer {
 public:
  CanvasRunDrawer(gfx::Canvas* canvas, const gfx::Font& font) : canvas_(canvas), font_(font) {}
  void DrawText(const std::u16string& text, SkColor color, int x, int y, int width,
                int height) override;
  void DrawImage(const std::u16string& name, int x, int y, int size) override;

 private:
  gfx::Canvas* canvas_;
  const gfx::Font& font_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_RUN_LAYOUT_H_
