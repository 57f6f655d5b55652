// DoubleTextButton: a state button with a black master text centred and a
// smaller grey slave text after it, over normal and pushed background
// images. UI thread only.
#ifndef WUZO_VIEWS_CONTROLS_BUTTON_DOUBLE_TEXT_BUTTON_H_
#define WUZO_VIEWS_CONTROLS_BUTTON_DOUBLE_TEXT_BUTTON_H_

#include <string>

#include "app/gfx/font.h"
#include "gfx_kit/sk_bitmap.h"
#include "views/controls/button/state_button.h"

namespace views {

class DoubleTextButton : public StateButton {
 public:
  DoubleTextButton(ButtonListener* listener, const std::u16string& master_text,
                   const std::u16string& slave_text);
  ~DoubleTextButton() override;

  void SetMasterText(const std::u16string& text);
  void SetSlaveText(const std::u16string& text);
  // The master text's font; the master text is measured again.
  void SetFont(const gfx::Font& font);
  void SetNormalBackground(const SkBitmap& image) { normal_background_ = image; }
  void SetPushedBackground(const SkBitmap& image) { pushed_background_ = image; }

  // View:
  gfx::Insets GetInsets() const override;
  gfx::Size GetPreferredSize() override;
  void Paint(gfx::Canvas* canvas) override;
  void PaintBackground(gfx::Canvas* canvas) override;

 private:
  SkBitmap normal_background_;
  SkBitmap pushed_background_;
  std::u16string master_text_;
  std::u16string slave_text_;
  gfx::Size master_size_;
  gfx::Size slave_size_;
  gfx::Font master_font_;
};

}  // namespace views

#endif  // WUZO_VIEWS_CONTROLS_BUTTON_DOUBLE_TEXT_BUTTON_H_
