// Label: a text in one font and colour, on one line or wrapped, aligned
// left, centred or right. A single-line label offers its whole text as
// tooltip when the text does not fit; it can draw a shadow one pixel lower
// and to the right, and a second background while the pointer is over the
// text. UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_LABEL_H_
#define WUZO_VIEWS_CONTROLS_LABEL_H_

#include <memory>
#include <string>

#include "app/gfx/font.h"
#include "gfx_kit/sk_types.h"
#include "views/view.h"

namespace views {

class Background;

class Label : public View {
 public:
  enum Alignment { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

  static const char kViewClassName[];

  Label();
  explicit Label(const std::u16string& text);
  ~Label() override;

  virtual void SetColor(SkColor color);
  virtual SkColor GetColor() const;
  virtual void SetShadowColor(SkColor color);
  virtual SkColor GetShadowColor() const;
  virtual bool HasShadow() const;
  // Invalidates the cached text size.
  virtual void SetHasShadow(bool has_shadow);

  void SetText(const std::u16string& text);
  std::u16string GetText() const { return text_; }
  void SetFont(const gfx::Font& font);
  const gfx::Font& GetFont() const { return font_; }
  void SetHorizontalAlignment(Alignment alignment);
  Alignment GetHorizontalAlignment() const { return horiz_alignment_; }
  void SetMultiLine(bool multi_line);
  bool IsMultiLine() const { return is_multi_line_; }
  // Lets a multi-line label cut a word wider than its width across lines;
  // without it such a word stays on one line and is clipped at the edges.
  void SetAllowCharacterBreak(bool allow);
  void SetTooltipText(const std::u16string& text) { tooltip_text_ = text; }
  // Takes ownership; painted instead of the view's background while the
  // pointer is over the text.
  void SetMouseOverBackground(Background* background);
  // The single-line size: the text's width and the font's height, both one
  // larger with a shadow. Cached.
  gfx::Size GetTextSize();

  // View:
  gfx::Size GetPreferredSize() override;
  int GetBaseline() override;
  int GetHeightForWidth(int width) override;
  void SetEnabled(bool flag) override;
  void Paint(gfx::Canvas* canvas) override;
  void PaintBackground(gfx::Canvas* canvas) override;
  void OnMouseMoved(const MouseEvent& event) override;
  void OnMouseEntered(const MouseEvent& event) override;
  void OnMouseExited(const MouseEvent& event) override;
  gfx::Insets GetInsets() const override;
  bool GetTooltipText(int x, int y, std::u16string* tooltip) override;
  const char* GetClassName() const override;
  bool GetAccessibleName(std::u16string* name) override;
  bool GetAccessibleRole(int* role) override;
  bool GetAccessibleState(int* state) override;

  // Where single-line text is drawn, in local coordinates.
  gfx::Rect GetTextBounds();

 private:
  void Init(const std::u16string& text);
  int ComputeMultiLineFlags() const;
  void UpdateContainsMouse(const MouseEvent& event);

  std::u16string text_;
  gfx::Font font_;
  SkColor color_ = 0;
  SkColor shadow_color_ = 0;
  gfx::Size text_size_;
  bool text_size_valid_ = false;
  bool is_multi_line_ = false;
  bool allow_character_break_ = false;
  Alignment horiz_alignment_ = ALIGN_CENTER;
  std::u16string tooltip_text_;
  bool contains_mouse_ = false;
  std::unique_ptr<Background> mouse_over_background_;
  bool has_shadow_ = false;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_LABEL_H_
