/*
 * Lays out and paints two texts on one button: the master text, in a font that can be changed, is
 * centred, and the slave text, always in the base font, hangs just right of it. Each text is
 * measured when set and its size cached for GetPreferredSize and Paint. The background is one of
 * two bitmaps, chosen by whether the state is pushed.
 */
#include "views/controls/button/double_text_button.h"

#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"

namespace views {

namespace {

const SkColor kMasterColor = 0xFF000000;
const SkColor kSlaveColor = 0xFF888888;

gfx::Font BaseFont() {
  return ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BaseFont);
}

}  // namespace

DoubleTextButton::DoubleTextButton(ButtonListener* listener, const std::u16string& master_text,
                                   const std::u16string& slave_text)
    : StateButton(listener), master_font_(BaseFont()) {
  SetMasterText(master_text);
  SetSlaveText(slave_text);
}

DoubleTextButton::~DoubleTextButton() = default;

void DoubleTextButton::SetMasterText(const std::u16string& text) {
  master_text_ = text;
  // SetFont calls this again, so the cached size always matches the current font.
  master_size_ = gfx::Size(master_font_.GetStringWidth(text), master_font_.GetHeight());
}

void DoubleTextButton::SetFont(const gfx::Font& font) {
  master_font_ = font;
  SetMasterText(master_text_);
}

void DoubleTextButton::SetSlaveText(const std::u16string& text) {
  slave_text_ = text;
  gfx::Font font = BaseFont();
  // Measured with the same base font Paint draws it in.
  slave_size_ = gfx::Size(font.GetStringWidth(text), font.GetHeight());
}

gfx::Insets DoubleTextButton::GetInsets() const { return gfx::Insets(5, 6, 5, 6); }

gfx::Size DoubleTextButton::GetPreferredSize() {
  gfx::Insets insets = GetInsets();
  // Example: master 40x14, slave 20 wide, insets 6+6 and 5+5 give 72x24; the slave's height is not
  // counted.
  return gfx::Size(master_size_.width() + slave_size_.width() + insets.width(),
                   master_size_.height() + insets.height());
}

void DoubleTextButton::PaintBackground(gfx::Canvas* canvas) {
  const SkBitmap& image = state_ == STATE_PUSHED ? pushed_background_ : normal_background_;
  // No bitmap for the current state means no background at all, with no fallback to the normal
  // image.
  if (image.empty()) return;
  canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), 0, 0, width(),
                               height(), true);
}

void DoubleTextButton::Paint(gfx::Canvas* canvas) {
  PaintBackground(canvas);
  PaintBorder(canvas);
  const int master_y = (height() - master_size_.height()) / 2;
  canvas->DrawStringInt(master_text_, master_font_, kMasterColor,
                        (width() - master_size_.width()) / 2, master_y, master_size_.width(),
                        master_size_.height());
  // (width + master width) / 2 is the centred master's right edge: with width 100 and master 40
  // the master starts at 30 and the slave at 71, so only the master is centred.
  canvas->DrawStringWithFlags(slave_text_, BaseFont(), kSlaveColor,
                              (width() + master_size_.width()) / 2 + 1,
                              master_y + master_size_.height() - slave_size_.height() - 2,
                              slave_size_.width(), slave_size_.height(),
                              gfx::Canvas::TEXT_VALIGN_TOP);
}

}  // namespace views
