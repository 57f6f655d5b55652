// SetFavoriteView: the settings page on which the user picks the page the
// program starts on: the contacts page (1) or the message page (4). UI
// thread only.
#ifndef WUZO_SHELL_SET_FAVORITE_VIEW_H_
#define WUZO_SHELL_SET_FAVORITE_VIEW_H_

#include "views/controls/button/button.h"
#include "views/view.h"

namespace shell {

class SetFavoriteView : public views::View, public views::ButtonListener {
 public:
  static constexpr int kContactPage = 1;
  static constexpr int kMessagePage = 4;

  // `favorite` is the stored choice; `settings` (not owned, may be null) is
  // laid out again after a save.
  SetFavoriteView(int favorite, views::View* settings);
  ~SetFavoriteView() override;

  SetFavoriteView(const SetFavoriteView&) = delete;
  SetFavoriteView& operator=(const SetFavoriteView&) = delete;

  int choice() const { return choice_; }

  // views::ButtonListener: "contact" and "message" choose, "save" stores
  // and leaves, "cancel" leaves.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void Mark(views::View* mark, int choice);

  int choice_;
  views::View* settings_;
  views::View* contact_pic_ = nullptr;
  views::View* message_pic_ = nullptr;
  views::View* shown_ = nullptr;
};

}  // namespace shell

#endif  // WUZO_SHELL_SET_FAVORITE_VIEW_H_
