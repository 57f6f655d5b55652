/*
 * Paints one recipient row: a separator along the bottom, the avatar scaled into a square centred
 * at the left, the white frame over it when the contact has its own picture, and the display name
 * to the right of it. Fill picks the bitmaps and the framed flag and asks for a repaint. Paint
 * only reads them, and the row height is the fixed scaled constant.
 */
#include "screens/msg/recipient_item_view.h"

#include "app/gfx/canvas.h"
#include "app/gfx/font.h"
#include "client/profile.h"
#include "layout/themed_image.h"
#include "views/screen_metrics.h"

namespace {

constexpr int kRowHeight = 48;
constexpr int kAvatarSide = 35;
constexpr int kAvatarLeft = 5;
constexpr int kNameGap = 10;

}  // namespace

void RecipientItemView::Fill(const ContactWithData& contact) {
  // The frame is cleared before the theme lookup and reloaded on every fill.
  frame_ = SkBitmap();
  layout::GetThemedImage("head_avatar_white", &frame_);
  contact_ = contact;
  avatar_ = contact.avatar_;
  framed_ = true;
  // An avatar that has no pixels counts as missing. The default avatar may be absent too, which
  // leaves avatar_ empty, and then Paint draws no picture.
  if (avatar_.empty() || !avatar_.getPixels()) {
    avatar_ = SkBitmap();
    if (SkBitmap* fallback = Profile::GetInstance()->GetDefaultAvatar())
      avatar_ = *fallback;
    framed_ = false;
  }
  SchedulePaint();
}

int RecipientItemView::GetHeightForWidth(int /*width*/) {
  return views::ScaleForScreen(kRowHeight);
}

void RecipientItemView::Paint(gfx::Canvas* canvas) {
  // An opaque black line on the row's last pixel row separates it from the next row.
  canvas->DrawLineInt(0xFF000000, 0, height() - 1, width(), height() - 1);
  const int side = views::ScaleForScreen(kAvatarSide);
  const int left = views::ScaleForScreen(kAvatarLeft);
  // The avatar is centred vertically: a 48-pixel row with a 35-pixel side gives top 6 at unit
  // scale, since 13/2 rounds down.
  const int top = (height() - side) / 2;
  if (!avatar_.empty())
    canvas->DrawBitmapRectToRect(avatar_, 0, 0, avatar_.width(), avatar_.height(), left, top,
                                 side, side, true);
  if (framed_ && !frame_.empty() && frame_.getPixels())
    canvas->DrawBitmapInt(frame_, left, top);
  // The name starts right of the avatar as drawn, whatever its bitmap's own
  // size.
  const int name_x = left + side + views::ScaleForScreen(kNameGap);
  // The text box runs from name_x to the right edge and stops one pixel above the separator.
  canvas->DrawStringInt(contact_.GetDisplayName(), gfx::Font(), 0xFF000000, name_x, 0,
                        width() - name_x, height() - 1);
}
