// The runs a StyledText is made of: plain text, a link, a mention, a line
// break and an emoticon image. Each lays itself out from a start point
// within [left, right) and says where the next run starts. Lines break where
// the platform's text drawing breaks them (platform/gdi/line_break.h): at
// blanks, which are dropped there, and between CJK characters, never before
// closing or after opening punctuation, an emoticon counting as a CJK
// character. A word that does not fit after the runs before it on a line
// starts the next line; a word wider than a line is cut where it stops
// fitting, so any width, however small, ends.
#ifndef WUZO_LAYOUT_STYLE_RUN_H_
#define WUZO_LAYOUT_STYLE_RUN_H_

#include <string>

#include "base/gfx/point.h"
#include "gfx_kit/sk_types.h"

namespace layout {

class RunDrawer;
class TextMeasure;

class StyleRun {
 public:
  enum Kind { kText, kLink, kMention, kLineBreak, kEmoticon };

  virtual ~StyleRun() = default;
  virtual Kind kind() const = 0;
  // Lays the run out from `start`; draws it when `drawer` is not null.
  // `keep_width` is how much of the next run may not be parted from this
  // run's end (KeepWidth), so it needs room on the same line. Returns the
  // point where the next run starts.
  virtual gfx::Point Layout(const TextMeasure& measure, RunDrawer* drawer, int left, int right,
                            gfx::Point start, int keep_width) const = 0;
  // The width of this run's start that may not go to another line than
  // `before`, the last character of the run before it (0: none); more than
  // `max_width` when it is wider than that.
  virtual int KeepWidth(const TextMeasure& /*measure*/, char16_t /*before*/,
                        int /*max_width*/) const {
    return 0;
  }
  // The character the run ends with, for the run after it; 0 for none.
  virtual char16_t LastChar() const { return 0; }
};

// Text in one colour, wrapped word by word.
class TextRun : public StyleRun {
 public:
  explicit TextRun(std::u16string text) : text_(std::move(text)) {}
  Kind kind() const override { return kText; }
  gfx::Point Layout(const TextMeasure& measure, RunDrawer* drawer, int left, int right,
                    gfx::Point start, int keep_width) const override;
  int KeepWidth(const TextMeasure& measure, char16_t before, int max_width) const override;
  char16_t LastChar() const override;
  const std::u16string& text() const { return text_; }

 protected:
  virtual SkColor color() const { return 0xFF000000; }

 private:
  std::u16string text_;
};

// The shown text of an anchor; the target is kept, not followed.
class LinkRun : public TextRun {
 public:
  LinkRun(std::u16string text, std::u16string target)
      : TextRun(std::move(text)), target_(std::move(target)) {}
  Kind kind() const override { return kLink; }
  const std::u16string& target() const { return target_; }

 protected:
  SkColor color() const override { return 0xFF2487C0; }

 private:
  std::u16string target_;
};

// "@" and a user's name.
class MentionRun : public TextRun {
 public:
  explicit MentionRun(std::u16string text) : TextRun(std::move(text)) {}
  Kind kind() const override { return kMention; }

 protected:
  SkColor color() const override { return 0xFF2487C0; }
};

class LineBreakRun : public StyleRun {
 public:
  Kind kind() const override { return kLineBreak; }
  gfx::Point Layout(const TextMeasure& measure, RunDrawer* drawer, int left, int right,
                    gfx::Point start, int keep_width) const override;
};

// A theme image one line high and as wide.
class EmoticonRun : public StyleRun {
 public:
  explicit EmoticonRun(std::u16string image_name) : image_name_(std::move(image_name)) {}
  Kind kind() const override { return kEmoticon; }
  gfx::Point Layout(const TextMeasure& measure, RunDrawer* drawer, int left, int right,
                    gfx::Point start, int keep_width) const override;
  int KeepWidth(const TextMeasure& measure, char16_t before, int max_width) const override;
  char16_t LastChar() const override;
  const std::u16string& image_name() const { return image_name_; }

 private:
  std::u16string image_name_;
};

}  // namespace layout

#endif  // WUZO_LAYOUT_STYLE_RUN_H_
