// RecipientItemView: one row of the group-send recipient list: the
// contact's avatar (framed) or the default avatar, and the display name.
// UI thread only.
#ifndef WUZO_SCREENS_MSG_RECIPIENT_ITEM_VIEW_H_
#define WUZO_SCREENS_MSG_RECIPIENT_ITEM_VIEW_H_

#include "contact/contact.h"
#include "gfx_kit/sk_bitmap.h"
#include "views/view.h"

class RecipientItemView : public views::View {
 public:
  RecipientItemView() = default;

  // Shows `contact`: its avatar with the white frame, or the default avatar
  // without one when the contact has no picture.
  void Fill(const ContactWithData& contact);

  const ContactWithData& contact() const { return contact_; }
  bool framed() const { return framed_; }

  // View:
  // 48 (scaled) for any width.
  int GetHeightForWidth(int width) override;
  void Paint(gfx::Canvas* canvas) override;

 private:
  ContactWithData contact_;
  SkBitmap avatar_;
  SkBitmap frame_;
  bool framed_ = false;
};

#endif  // WUZO_SCREENS_MSG_RECIPIENT_ITEM_VIEW_H_
