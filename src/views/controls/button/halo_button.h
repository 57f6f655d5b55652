// HaloButton: a state button with an icon and a white text in the large
// font, which falls back to the base font when the text does not fit and
// returns to the large font when a later text fits. UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_BUTTON_HALO_BUTTON_H_
#define WUZO_VIEWS_CONTROLS_BUTTON_HALO_BUTTON_H_

#include <string>

#include "app/gfx/font.h"
#include "gfx_kit/sk_bitmap.h"
#include "views/controls/button/state_button.h"

namespace views {

class HaloButton : public StateButton {
 public:
  HaloButton(ButtonListener* listener, const std::u16string& text);
  ~HaloButton() override;

  // Picks the font by fit at the current width and repaints.
  void SetText(const std::u16string& text);
  void SetIcon(const SkBitmap& icon) { icon_ = icon; }
  void SetHoverIcon(const SkBitmap& icon);
  const gfx::Font& font() const { return font_; }

  // View:
  gfx::Insets GetInsets() const override;
  gfx::Size GetPreferredSize() override;
  void Paint(gfx::Canvas* canvas) override;

 private:
  // Where the text starts: the centred content's start, after the icon.
  int TextX() const;

  std::u16string text_;
  gfx::Size text_size_;
  gfx::Font font_;
  SkBitmap icon_;
  SkColor text_color_ = 0xFFFFFFFF;
  SkColor hot_text_color_ = 0xFFFFFFFF;
  SkBitmap icon_hover_;
  bool has_hover_icon_ = false;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_BUTTON_HALO_BUTTON_H_
