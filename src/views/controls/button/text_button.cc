/*
 * TextButton draws a line of text with an optional icon on a state button, and sizes itself from
 * the widest and tallest text it has been given so far. SetText measures the text with the current
 * font and folds the result into a running maximum, which GetPreferredSize and GetMinimumSize
 * read. PaintWithFlags paints the background image for the state, then the frame and focus border,
 * then the icon chosen for the state, with the icon and text laid out inside GetInsets by
 * alignment and placement. SetColor and SetEnabled both go through UpdateColor, so the colour in
 * use always matches the enabled state. The hover colour is applied only at draw time.
 */
#include "views/controls/button/text_button.h"

#include <algorithm>

#include "app/gfx/canvas.h"
#include "app/resource_bundle.h"
#include "views/border.h"

namespace views {

namespace {

const SkColor kEnabledColor = 0xFF1B1B1B;
const SkColor kDisabledColor = 0xFFA1A192;
const int kHoverAnimationDurationMs = 170;
// Between the icon and the text.
const int kIconTextSpacing = 5;
// The insets of a button whose border gives none.
const int kPreferredPaddingVertical = 5;
const int kPreferredPaddingHorizontal = 6;

// Draws `image` scaled with filtering over the whole view, when not empty.
void PaintBackgroundImage(const View& view, const SkBitmap& image, gfx::Canvas* canvas) {
  // Backgrounds that were never set are empty bitmaps, so an unset state paints nothing here.
  if (image.empty()) return;
  // The whole source bitmap is stretched to the view's bounds, so the aspect ratio is not kept.
  canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), 0, 0, view.width(),
                               view.height(), true);
}

}  // namespace

// The hover colour starts equal to the enabled colour, so hot text looks the same until
// SetHoverColor is called. SetText runs in the body because it measures with font_, which is ready
// only once the initialiser list has finished.
TextButton::TextButton(ButtonListener* listener, const std::u16string& text)
    : StateButton(listener),
      font_(ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BaseFont)),
      color_(kEnabledColor),
      color_enabled_(kEnabledColor),
      color_disabled_(kDisabledColor),
      color_hover_(kEnabledColor) {
  SetText(text);
  SetAnimationDuration(kHoverAnimationDurationMs);
}

TextButton::~TextButton() = default;

// The height is the font height even for empty text. max_text_size_ grows separately in each
// dimension: after "A long caption" and then "Hi", it keeps the long width, so the preferred size
// does not shrink. Nothing here repaints.
void TextButton::SetText(const std::u16string& text) {
  text_ = text;
  text_size_ = gfx::Size(font_.GetStringWidth(text_), font_.GetHeight());
  max_text_size_ = gfx::Size(std::max(max_text_size_.width(), text_size_.width()),
                             std::max(max_text_size_.height(), text_size_.height()));
}

// The flag stays set for good, so once a hover icon is given, icon_hover_ replaces icon_ while the
// button is hot or pushed, even if an empty bitmap was passed.
void TextButton::SetHoverIcon(const SkBitmap& icon) {
  icon_hover_ = icon;
  has_hover_icon_ = true;
}

// Only the enabled colour is replaced. UpdateColor makes it the current colour at once only while
// the button is enabled, and no repaint is scheduled.
void TextButton::SetColor(SkColor color) {
  color_enabled_ = color;
  UpdateColor();
}

void TextButton::UpdateColor() { color_ = IsEnabled() ? color_enabled_ : color_disabled_; }

// Example: a 20-wide icon, a widest text of 100 and the default insets give 20 + 100 + 12 + 5
// spacing = 137. The height is the taller of the icon and the text, plus 10. The spacing is added
// only when both an icon and text exist.
gfx::Size TextButton::GetPreferredSize() {
  gfx::Insets insets = GetInsets();
  int width = icon_.width() + max_text_size_.width() + insets.width();
  int height = insets.height() + std::max(icon_.height(), max_text_size_.height());
  if (icon_.width() > 0 && !text_.empty()) width += kIconTextSpacing;
  // Only a positive max_width_ caps the width. The height is never capped.
  if (max_width_ > 0) width = std::min(width, max_width_);
  return gfx::Size(width, height);
}

// Only the largest text size counts here. The insets and the icon are left out.
gfx::Size TextButton::GetMinimumSize() { return max_text_size_; }

// The early return skips a repaint when nothing changes. The base call must come before
// UpdateColor, because UpdateColor reads IsEnabled.
void TextButton::SetEnabled(bool flag) {
  if (flag == IsEnabled()) return;
  StateButton::SetEnabled(flag);
  UpdateColor();
  SchedulePaintAll();
}

gfx::Insets TextButton::GetInsets() const {
  gfx::Insets insets = View::GetInsets();
  // The padding is used only when all four sides are zero. A border giving any non-zero side keeps
  // its own insets unchanged.
  if (insets.top() == 0 && insets.left() == 0 && insets.bottom() == 0 && insets.right() == 0) {
    return gfx::Insets(kPreferredPaddingVertical, kPreferredPaddingHorizontal,
                       kPreferredPaddingVertical, kPreferredPaddingHorizontal);
  }
  return insets;
}

// The for_drag flag is ignored by PaintWithFlags, so both paths draw the same.
void TextButton::Paint(gfx::Canvas* canvas) { PaintWithFlags(canvas, false); }

void TextButton::PaintBackground(gfx::Canvas* canvas) {
  // The pushed and disabled states have their own images. Every other state, including hot, uses
  // the normal background.
  const SkBitmap& image = state_ == STATE_PUSHED     ? pushed_background_
                          : state_ == STATE_DISABLED ? disabled_background_
                                                     : normal_background_;
  PaintBackgroundImage(*this, image, canvas);
}

void TextButton::PaintWithFlags(gfx::Canvas* canvas, bool /*for_drag*/) {
  PaintBackground(canvas);
  bool hot_or_pushed = state_ == STATE_HOT || state_ == STATE_PUSHED;
  // The frame is drawn while hot or pushed. In the normal state it is drawn only if
  // SetNormalHasBorder(true) was called, and in the disabled state it is never drawn.
  if (hot_or_pushed || (state_ == STATE_NORMAL && normal_has_border_)) PaintBorder(canvas);
  PaintFocusBorder(canvas);

  const SkBitmap* icon = &icon_;
  // The hover icon wins over the disabled one. The disabled icon is used only when non-empty;
  // otherwise the plain icon is drawn in the disabled state too.
  if (has_hover_icon_ && hot_or_pushed) {
    icon = &icon_hover_;
  } else if (state_ == STATE_DISABLED && !icon_disabled_.empty()) {
    icon = &icon_disabled_;
  }

  gfx::Insets insets = GetInsets();
  const int available_width = width() - insets.width();
  const int content_height = height() - insets.height();
  // Example: a 10-wide icon with empty text gives a content width of 10. The same icon with text
  // adds the text width plus 5 spacing.
  int content_width = text_size_.width();
  if (icon->width() > 0) {
    content_width += icon->width();
    if (!text_.empty()) content_width += kIconTextSpacing;
  }
  int x = insets.left();
  if (alignment_ == ALIGN_CENTER) {
    // Example: in a 100-wide button with the default insets, the available width is 88, so the
    // content starts at 6 + (88 - 10) / 2 = 45. Clamping at 0 keeps wide content from starting
    // left of the inset.
    x = insets.left() + std::max((available_width - content_width) / 2, 0);
  } else if (alignment_ == ALIGN_RIGHT) {
    // With the same numbers this gives 88 - 10 = 78. The left inset is not added on this branch.
    x = available_width - content_width;
  }

  int text_x = x;
  int icon_x = x;
  int text_width = 0;
  if (icon_placement_ == ICON_BEFORE_TEXT) {
    if (icon->width() > 0) text_x = x + icon->width() + kIconTextSpacing;
    // The text is clipped to the space left before the right inset. That space can be zero or
    // negative, in which case the text is skipped below.
    text_width = std::min(width() - insets.right() - text_x, text_size_.width());
  } else {
    text_width = std::min(width() - insets.right() - text_x, text_size_.width());
    // The icon follows the clipped text width plus spacing, so truncated text pulls the icon left
    // with it.
    icon_x = x + text_width + kIconTextSpacing;
  }

  if (text_width > 0) {
    // The text is centred vertically in the content height, and uses the hover colour while hot or
    // pushed.
    canvas->DrawStringInt(text_, font_, hot_or_pushed ? color_hover_ : color_, text_x,
                          insets.top() + (content_height - text_size_.height()) / 2, text_width,
                          text_size_.height());
  }
  if (icon->width() > 0) {
    // Example: a 10-high icon in a 30-high button with insets 5 and 5 starts at 5 + (20 - 10) / 2
    // = 10.
    canvas->DrawBitmapInt(*icon, icon_x, insets.top() + (content_height - icon->height()) / 2);
  }
}

}  // namespace views
