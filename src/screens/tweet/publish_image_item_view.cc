/*
 * Builds the publish form's picture slot from an image, two buttons reporting to the same
 * listener, and a label, with the image hidden until filled. Reset brings the slot back to that
 * starting state.
 */
#include "screens/tweet/publish_image_item_view.h"

#include "views/controls/button/text_button.h"
#include "views/controls/image_view.h"
#include "views/controls/label.h"

namespace wuzo {

PublishImageItemView::PublishImageItemView(views::ButtonListener* listener)
    : image_(new views::ImageView),
      photo_button_(new views::TextButton(listener, std::u16string())),
      album_button_(new views::TextButton(listener, std::u16string())),
      text_(new views::Label) {
  AddChildView(image_);
  AddChildView(photo_button_);
  AddChildView(album_button_);
  AddChildView(text_);
  // The slot starts empty, so the picture stays hidden.
  image_->SetVisible(false);
}

PublishImageItemView::~PublishImageItemView() = default;

void PublishImageItemView::Reset() {
  image_->SetVisible(false);
  photo_button_->SetEnabled(true);
  album_button_->SetEnabled(true);
  text_->SetText(std::u16string());
  // Lays out and repaints because visibility and text changed.
  Layout();
  SchedulePaint();
}

}  // namespace wuzo
