// TextButton: a state button showing a text with an optional icon before or
// after it, in state colours over state background images, with the nine-
// image frame (TextButtonBorder) drawn while hot or pushed. Its preferred
// size follows the largest text it ever had. UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_BUTTON_TEXT_BUTTON_H_
#define WUZO_VIEWS_CONTROLS_BUTTON_TEXT_BUTTON_H_

#include <string>

#include "app/gfx/font.h"
#include "gfx_kit/sk_bitmap.h"
#include "views/controls/button/state_button.h"

namespace views {

class TextButton : public StateButton {
 public:
  enum TextAlignment { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };
  enum IconPlacement { ICON_BEFORE_TEXT = 0, ICON_AFTER_TEXT = 1 };

  TextButton(ButtonListener* listener, const std::u16string& text);
  ~TextButton() override;

  // Measures the text; the preferred size never shrinks. Does not repaint.
  virtual void SetText(const std::u16string& text);
  virtual void PaintWithFlags(gfx::Canvas* canvas, bool for_drag);
  // The enabled or the disabled colour, as the button is.
  virtual void UpdateColor();

  const std::u16string& text() const { return text_; }
  void set_alignment(TextAlignment alignment) { alignment_ = alignment; }
  void set_icon_placement(IconPlacement placement) { icon_placement_ = placement; }
  // The text is not measured again.
  void SetFont(const gfx::Font& font) { font_ = font; }
  const gfx::Font& font() const { return font_; }
  void SetIcon(const SkBitmap& icon) { icon_ = icon; }
  void SetHoverIcon(const SkBitmap& icon);
  void SetDisabledIcon(const SkBitmap& icon) { icon_disabled_ = icon; }
  void SetColor(SkColor color);
  void SetHoverColor(SkColor color) { color_hover_ = color; }
  // A positive width caps the preferred width.
  void set_max_width(int max_width) { max_width_ = max_width; }
  void SetNormalHasBorder(bool normal_has_border) { normal_has_border_ = normal_has_border; }
  void SetNormalBackground(const SkBitmap& image) { normal_background_ = image; }
  void SetPushedBackground(const SkBitmap& image) { pushed_background_ = image; }
  void SetDisabledBackground(const SkBitmap& image) { disabled_background_ = image; }

  // View:
  gfx::Size GetPreferredSize() override;
  gfx::Size GetMinimumSize() override;
  void SetEnabled(bool flag) override;
  gfx::Insets GetInsets() const override;
  void Paint(gfx::Canvas* canvas) override;
  void PaintBackground(gfx::Canvas* canvas) override;

 private:
  std::u16string text_;
  gfx::Size text_size_;
  gfx::Size max_text_size_;
  TextAlignment alignment_ = ALIGN_LEFT;
  IconPlacement icon_placement_ = ICON_BEFORE_TEXT;
  gfx::Font font_;
  SkColor color_;
  SkColor color_enabled_;
  SkColor color_disabled_;
  SkColor color_hover_;
  SkBitmap icon_;
  SkBitmap icon_hover_;
  SkBitmap icon_disabled_;
  bool has_hover_icon_ = false;
  int max_width_ = 0;
  bool normal_has_border_ = false;
  SkBitmap normal_background_;
  SkBitmap pushed_background_;
  SkBitmap disabled_background_;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_BUTTON_TEXT_BUTTON_H_
