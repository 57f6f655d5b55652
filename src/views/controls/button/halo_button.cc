/*
 * Paints an icon and a text centred together inside fixed insets, eliding the text from the front
 * when it does not fit. SetText picks the large or the base font by whether the text fits at the
 * view's current width, using TextX for where the text would start. Paint then draws text and
 * icon, picking the icon and the text colour by state.
 */
#include "views/controls/button/halo_button.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"

namespace views {

namespace {

const int kHaloIconTextSpacing = 5;

gfx::Font FontOf(ResourceBundle::FontStyle style) {
  return ResourceBundle::GetSharedInstance().GetFont(style);
}

}  // namespace

HaloButton::HaloButton(ButtonListener* listener, const std::u16string& text)
    : StateButton(listener), font_(FontOf(ResourceBundle::LargeFont)) {
  SetText(text);
}

HaloButton::~HaloButton() = default;

void HaloButton::SetHoverIcon(const SkBitmap& icon) {
  icon_hover_ = icon;
  has_hover_icon_ = true;
}

gfx::Insets HaloButton::GetInsets() const { return gfx::Insets(5, 6, 5, 6); }

gfx::Size HaloButton::GetPreferredSize() {
  gfx::Insets insets = GetInsets();
  return gfx::Size(text_size_.width() + insets.width(), text_size_.height() + insets.height());
}

int HaloButton::TextX() const {
  gfx::Insets insets = GetInsets();
  int available_width = width() - insets.width();
  int content_width = text_size_.width();
  if (icon_.width() > 0) {
    // The spacing counts only when there is text to separate from the icon.
    content_width += icon_.width() + (text_.empty() ? 0 : kHaloIconTextSpacing);
  }
  // Example: width 100, insets 6 and 6, icon 16 and text 40 give content 16 + 5 + 40 = 61 in 88,
  // so x = 6 + 13 = 19 and the text starts at 19 + 21 = 40; content wider than the space starts at
  // the left inset.
  int x = insets.left() + std::max((available_width - content_width) / 2, 0);
  if (icon_.width() > 0) x += icon_.width() + kHaloIconTextSpacing;
  return x;
}

void HaloButton::SetText(const std::u16string& text) {
  text_ = text;
  text_size_ = gfx::Size(font_.GetStringWidth(text_), font_.GetHeight());
  gfx::Insets insets = GetInsets();
  gfx::Font large = FontOf(ResourceBundle::LargeFont);
  // The current font is told apart from the large one by height alone.
  if (font_.GetHeight() == large.GetHeight()) {
    // Before the view has a width, any nonempty text fails this check and falls back to the base
    // font.
    if (text_size_.width() > width() - insets.right() - TextX())
      font_ = FontOf(ResourceBundle::BaseFont);
  } else {
    // From the base font, the large font is tried against the whole space after the icon, not
    // against the centred start.
    int start = insets.left() + (icon_.width() > 0 ? icon_.width() + kHaloIconTextSpacing : 0);
    if (large.GetStringWidth(text_) <= width() - insets.right() - start) font_ = large;
  }
  // Measured again in whichever font was chosen.
  text_size_ = gfx::Size(font_.GetStringWidth(text_), font_.GetHeight());
  SchedulePaintAll();
}

void HaloButton::Paint(gfx::Canvas* canvas) {
  View::Paint(canvas);
  bool hot_or_pushed = state_ == STATE_HOT || state_ == STATE_PUSHED;
  const SkBitmap* icon = nullptr;
  // A disabled button draws no icon, with or without a hover icon; hot and pushed use the hover
  // icon when there is one.
  if (has_hover_icon_) {
    if (hot_or_pushed) {
      icon = &icon_hover_;
    } else if (state_ == STATE_NORMAL) {
      icon = &icon_;
    }
  } else if (state_ != STATE_DISABLED) {
    icon = &icon_;
  }

  gfx::Insets insets = GetInsets();
  const int content_height = height() - insets.height();
  const int text_x = TextX();
  // The text is cut at the right inset; no room at all skips the text.
  const int text_width = std::min(width() - insets.right() - text_x, text_size_.width());
  if (text_width > 0) {
    std::u16string text = text_;
    if (text_size_.width() > text_width)
      text = gfx::ElideTextWithLeadingEllipsis(text_, font_, text_width);
    canvas->DrawStringInt(text, font_, hot_or_pushed ? hot_text_color_ : text_color_, text_x,
                          insets.top() + (content_height - text_size_.height()) / 2, text_width,
                          text_size_.height());
  }
  if (icon && icon->width() > 0) {
    canvas->DrawBitmapInt(*icon, insets.left(),
                          insets.top() + (content_height - icon->height()) / 2);
  }
}

}  // namespace views
