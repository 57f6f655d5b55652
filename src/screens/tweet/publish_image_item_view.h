// PublishImageItemView: the picture slot of the feed's publish form: the
// chosen picture (hidden while the slot is empty), the two buttons that
// fill the slot (a new photo, a stored one) and the picture's text. The
// picture pager empties the slot again after deleting its picture.
// UI thread only.
#ifndef WUZO_SCREENS_TWEET_PUBLISH_IMAGE_ITEM_VIEW_H_
#define WUZO_SCREENS_TWEET_PUBLISH_IMAGE_ITEM_VIEW_H_

#include "views/view.h"

namespace views {
class ButtonListener;
class ImageView;
class Label;
class TextButton;
}

namespace wuzo {

class PublishImageItemView : public views::View {
 public:
  // `listener` (not owned) hears the two buttons.
  explicit PublishImageItemView(views::ButtonListener* listener);
  ~PublishImageItemView() override;

  // Back to the empty slot: no picture, both buttons enabled, no text; laid
  // out and repainted.
  void Reset();

  views::ImageView* image() const { return image_; }
  views::TextButton* photo_button() const { return photo_button_; }
  views::TextButton* album_button() const { return album_button_; }
  views::Label* text() const { return text_; }

 private:
  views::ImageView* image_;
  views::TextButton* photo_button_;
  views::TextButton* album_button_;
  views::Label* text_;
};

}  // namespace wuzo

#endif  // WUZO_SCREENS_TWEET_PUBLISH_IMAGE_ITEM_VIEW_H_
