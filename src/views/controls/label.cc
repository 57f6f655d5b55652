/*
 * Draws a text label in one font and colour, on one line or wrapped, with an optional one-pixel
 * shadow, a hover background and a focus rectangle. The single-line size is cached in text_size_:
 * setters that change text, font or shadow clear text_size_valid_, and GetTextSize rebuilds it on
 * the next call. GetTextBounds places single-line text inside the insets by alignment, and Paint,
 * the tooltip check and the hover hit test all use that placement. Mouse events keep
 * contains_mouse_ current, and PaintBackground reads it to choose between the hover background and
 * the view's own background.
 */
#include "views/controls/label.h"

#include <algorithm>
#include <climits>

#include "app/gfx/canvas.h"
#include "app/gfx/skia_utils.h"
#include "app/resource_bundle.h"
#include "platform/gdi/gdi_brush.h"
#include "views/background.h"
#include "views/border.h"

namespace views {

namespace {

// Fixed values that the three GetAccessible methods hand back, each call returning true.
const int kRoleStaticText = 10;
const int kStateReadOnly = 1;

// The class's colours, read once from the system colours.
SkColor g_enabled_color;
SkColor g_disabled_color;

void InitClassColors() {
  // The function-local static runs the lambda once, on the first call from any label. OR-ing with
  // 0xFF000000 sets the alpha byte, so the system colours are always painted fully opaque.
  static const bool initialized = [] {
    g_enabled_color = gfx::GetSysSkColor(COLOR_WINDOWTEXT) | 0xFF000000;
    g_disabled_color = gfx::GetSysSkColor(COLOR_GRAYTEXT) | 0xFF000000;
    return true;
  }();
  (void)initialized;
}

}  // namespace

const char Label::kViewClassName[] = "views/Label";

Label::Label() { Init(std::u16string()); }

Label::Label(const std::u16string& text) { Init(text); }

Label::~Label() = default;

void Label::Init(const std::u16string& text) {
  font_ = ResourceBundle::GetSharedInstance().GetFont(ResourceBundle::BaseFont);
  InitClassColors();
  color_ = g_enabled_color;
  // The shadow starts in the text colour, so a shadow turned on without SetShadowColor is drawn in
  // the same colour as the text.
  shadow_color_ = g_enabled_color;
  horiz_alignment_ = ALIGN_CENTER;
  is_multi_line_ = false;
  has_shadow_ = false;
  SetText(text);
}

void Label::SetColor(SkColor color) { color_ = color; }
SkColor Label::GetColor() const { return color_; }
void Label::SetShadowColor(SkColor color) { shadow_color_ = color; }
SkColor Label::GetShadowColor() const { return shadow_color_; }
bool Label::HasShadow() const { return has_shadow_; }

void Label::SetHasShadow(bool has_shadow) {
  has_shadow_ = has_shadow;
  // The shadow adds one pixel to both the width and the height of the cached size, so the cache
  // must be rebuilt.
  text_size_valid_ = false;
}

void Label::SetText(const std::u16string& text) {
  text_ = text;
  text_size_valid_ = false;
  SchedulePaintAll();
}

void Label::SetFont(const gfx::Font& font) {
  font_ = font;
  text_size_valid_ = false;
  SchedulePaintAll();
}

void Label::SetHorizontalAlignment(Alignment alignment) {
  // An unchanged alignment skips the repaint. The cached size is kept because alignment moves the
  // text but does not change its size.
  if (horiz_alignment_ == alignment) return;
  horiz_alignment_ = alignment;
  SchedulePaintAll();
}

void Label::SetMultiLine(bool multi_line) {
  if (is_multi_line_ == multi_line) return;
  is_multi_line_ = multi_line;
  SchedulePaintAll();
}

void Label::SetAllowCharacterBreak(bool allow) {
  if (allow_character_break_ == allow) return;
  allow_character_break_ = allow;
  SchedulePaintAll();
}

void Label::SetMouseOverBackground(Background* background) {
  mouse_over_background_.reset(background);
}

gfx::Size Label::GetTextSize() {
  if (!text_size_valid_) {
    // INT_MAX lets a single line grow as wide as the text needs, and flags of 0 measure it as one
    // line. The measured height is discarded for the font's height, so empty text still has one
    // line's height. Example: text 40 wide in a 13-high font gives 40x13, or 41x14 with a shadow.
    int width = INT_MAX;
    int height = 0;
    gfx::Canvas::SizeStringInt(text_, font_, &width, &height, 0);
    text_size_ = gfx::Size(width, font_.GetHeight());
    if (has_shadow_) text_size_ = gfx::Size(text_size_.width() + 1, text_size_.height() + 1);
    text_size_valid_ = true;
  }
  return text_size_;
}

int Label::ComputeMultiLineFlags() const {
  // Multi-line text is always laid out from the top of its area; character breaking is added only
  // when it is allowed.
  int flags = gfx::Canvas::MULTI_LINE | gfx::Canvas::TEXT_VALIGN_TOP;
  if (allow_character_break_) flags |= gfx::Canvas::CHARACTER_BREAK;
  switch (horiz_alignment_) {
    case ALIGN_LEFT:
      return flags | gfx::Canvas::TEXT_ALIGN_LEFT;
    case ALIGN_CENTER:
      return flags | gfx::Canvas::TEXT_ALIGN_CENTER;
    case ALIGN_RIGHT:
      return flags | gfx::Canvas::TEXT_ALIGN_RIGHT;
  }
  // Reached only for a value outside the three enumerators, in which case no horizontal alignment
  // flag is set.
  return flags;
}

gfx::Size Label::GetPreferredSize() {
  gfx::Size size;
  if (is_multi_line_) {
    // The current width is passed in as the wrap limit and comes back as the width the text
    // actually takes. A word that cannot be broken can therefore make the result wider than the
    // view.
    int w = width();
    int h = 0;
    gfx::Canvas::SizeStringInt(text_, font_, &w, &h, ComputeMultiLineFlags());
    size = gfx::Size(w, h);
  } else {
    size = GetTextSize();
  }
  gfx::Insets insets = GetInsets();
  return gfx::Size(size.width() + insets.width(), size.height() + insets.height());
}

int Label::GetBaseline() { return GetInsets().top() + font_.GetBaseline(); }

int Label::GetHeightForWidth(int width) {
  // Single-line labels use the View default. Multi-line labels wrap within the width left after
  // the insets, clamped at 0, and then add the inset height back.
  if (!is_multi_line_) return View::GetHeightForWidth(width);
  gfx::Insets insets = GetInsets();
  int w = std::max(width - insets.width(), 0);
  int h = 0;
  gfx::Canvas::SizeStringInt(text_, font_, &w, &h, ComputeMultiLineFlags());
  return h + insets.height();
}

void Label::SetEnabled(bool flag) {
  // Nothing happens if the state is unchanged. Otherwise the system colour replaces any colour set
  // through SetColor.
  if (flag == View::IsEnabled()) return;
  View::SetEnabled(flag);
  SetColor(flag ? g_enabled_color : g_disabled_color);
}

gfx::Rect Label::GetTextBounds() {
  gfx::Size text_size = GetTextSize();
  gfx::Insets insets = GetInsets();
  int available = width() - insets.width();
  // The width is clamped to the room inside the insets and never goes below 0. Example: a 60-wide
  // view with 3-pixel side insets has 54 pixels of room, so a 200-wide text gets 54.
  int text_width = std::max(std::min(text_size.width(), available), 0);
  int x = insets.left();
  switch (horiz_alignment_) {
    case ALIGN_LEFT:
      break;
    case ALIGN_CENTER:
      // The +1 puts an odd free pixel on the left: 11 free pixels give an offset of (11 + 1) / 2 =
      // 6 from the left inset.
      x = insets.left() + (available - text_width + 1) / 2;
      break;
    case ALIGN_RIGHT:
      x = width() - insets.right() - text_width;
      break;
  }
  // Centred vertically inside the insets. The result can fall above the top inset when the text is
  // taller than the content area.
  int y = insets.top() + (height() - insets.height() - text_size.height()) / 2;
  return gfx::Rect(x, y, text_width, text_size.height());
}

void Label::Paint(gfx::Canvas* canvas) {
  PaintBackground(canvas);
  PaintBorder(canvas);
  gfx::Rect bounds;
  int flags = 0;
  if (is_multi_line_) {
    gfx::Insets insets = GetInsets();
    bounds = gfx::Rect(insets.left(), insets.top(), width() - insets.width(),
                       height() - insets.height());
    // Multi-line text fills the whole content area and wraps there; single-line text uses the
    // aligned bounds with flags of 0.
    flags = ComputeMultiLineFlags();
  } else {
    bounds = GetTextBounds();
  }
  if (has_shadow_) {
    // The shadow is drawn first, one pixel down and right, so the text is painted over it.
    canvas->DrawStringInt(text_, font_, shadow_color_, bounds.x() + 1, bounds.y() + 1,
                          bounds.width(), bounds.height());
  }
  canvas->DrawStringWithFlags(text_, font_, color_, bounds.x(), bounds.y(), bounds.width(),
                              bounds.height(), flags);
  if (HasFocus()) {
    int w = bounds.width();
    int h = 0;
    // The text is measured as wrapped inside the drawn width. The rectangle is drawn one pixel
    // outside that area, which the extra inset from GetInsets makes room for.
    gfx::Canvas::SizeStringInt(text_, font_, &w, &h, flags | gfx::Canvas::MULTI_LINE);
    canvas->DrawFocusRect(bounds.x() - 1, bounds.y() - 1, w + 2, h + 2);
  }
}

void Label::PaintBackground(gfx::Canvas* canvas) {
  const Background* background =
      contains_mouse_ && mouse_over_background_ ? mouse_over_background_.get() : GetBackground();
  if (background) background->Paint(canvas, this);
}

void Label::UpdateContainsMouse(const MouseEvent& event) {
  // The hit area is the text bounds for a single line. For multi-line text it is the full width,
  // measured from the top, with the wrapped height.
  gfx::Rect area = is_multi_line_ ? gfx::Rect(0, 0, width(), GetHeightForWidth(width()))
                                   : GetTextBounds();
  bool contains = area.Contains(event.x(), event.y());
  if (contains == contains_mouse_) return;
  contains_mouse_ = contains;
  // Only a hover background looks different between the two states, so a repaint is needed only
  // when one is set.
  if (mouse_over_background_) SchedulePaintAll();
}

void Label::OnMouseMoved(const MouseEvent& event) { UpdateContainsMouse(event); }

void Label::OnMouseEntered(const MouseEvent& event) { UpdateContainsMouse(event); }

void Label::OnMouseExited(const MouseEvent& /*event*/) {
  if (!contains_mouse_) return;
  contains_mouse_ = false;
  if (mouse_over_background_) SchedulePaintAll();
}

gfx::Insets Label::GetInsets() const {
  gfx::Insets insets = View::GetInsets();
  // A focusable label gets one more pixel on every side, which holds the focus rectangle Paint
  // draws just outside the text.
  if (IsFocusable()) {
    insets = gfx::Insets(insets.top() + 1, insets.left() + 1, insets.bottom() + 1,
                         insets.right() + 1);
  }
  return insets;
}

bool Label::GetTooltipText(int /*x*/, int /*y*/, std::u16string* tooltip) {
  if (!tooltip_text_.empty()) {
    *tooltip = tooltip_text_;
    return true;
  }
  // An explicit tooltip always wins. Otherwise only a single-line label whose whole text is wider
  // than the view, insets not subtracted, offers its text.
  if (!is_multi_line_ && font_.GetStringWidth(text_) > width()) {
    *tooltip = text_;
    return true;
  }
  return false;
}

const char* Label::GetClassName() const { return kViewClassName; }

bool Label::GetAccessibleName(std::u16string* name) {
  *name = text_;
  return true;
}

bool Label::GetAccessibleRole(int* role) {
  *role = kRoleStaticText;
  return true;
}

bool Label::GetAccessibleState(int* state) {
  *state = kStateReadOnly;
  return true;
}

}  // namespace views
