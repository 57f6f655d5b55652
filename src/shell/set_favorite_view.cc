/*
 * Builds the start-page choice screen from an inline layout, marks the stored choice and moves the
 * mark as the user taps either option. Mark keeps shown_ on the one visible mark and choice_ on
 * its value. ButtonPressed calls Mark for the two option buttons, writes choice_ to the profile on
 * "save", and pops the page on "save" or "cancel". The layout must be parsed before the marks can
 * be looked up.
 */
#include "shell/set_favorite_view.h"

#include "base/logging.h"
#include "client/profile.h"
#include "layout/config_parser.h"
#include "page_kit/account_page_util.h"

namespace shell {

namespace {

// Both marks start hidden. The constructor looks up the ids "contact_pic" and "message_pic", and
// ButtonPressed compares against the button ids.
const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#e0e8eb\"><label id=\"caption\""
    u" background=\"@topbar_bg\" font_color=\"#ffffff\" alignment=\"center\""
    u" layout_width=\"fill_parent\" layout_height=\"40\"><border><top color=\"#d9e2f0\" />"
    u"<bottom color=\"#bed1e6\" /></border><text>请选择首界面</text></label><draggableviewex"
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\" layout_weight=\"1.0\"><view"
    u" layout=\"vertical\" layout_width=\"fill_parent\" layout_height=\"fill_parent\" ><button"
    u" id=\"contact\" layout=\"relative\" layout_height=\"44\" layout_width=\"fill_parent\""
    u" pad_left=\"10\" pad_right=\"10\" pad_top=\"10\"><text>联系人界面</text>"
    u"<normal_folder>contact_btn_white</normal_folder><pushed_folder>contact_btn_white"
    u"</pushed_folder><imageview id=\"contact_pic\" visible=\"false\" align_parent_right=\"true\""
    u" center_vertical=\"true\" pad_right=\"5\"><image>ic_selected</image></imageview></button>"
    u"<button id=\"message\" layout=\"relative\" layout_height=\"44\" layout_width=\"fill_parent\""
    u" pad_left=\"10\" pad_right=\"10\" pad_top=\"10\"><text>消息界面</text>"
    u"<normal_folder>contact_btn_white</normal_folder><pushed_folder>contact_btn_white"
    u"</pushed_folder><imageview id=\"message_pic\" visible=\"false\" align_parent_right=\"true\""
    u" center_vertical=\"true\" pad_right=\"5\"><image>ic_selected</image></imageview></button>"
    u"</view></draggableviewex><view background=\"@bottombar_bg_normal\""
    u" align_parent_bottom=\"true\" layout=\"horizontal_grid\" layout_height=\"30\""
    u" layout_width=\"fill_parent\"><button id=\"cancel\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" alignment=\"center\" layout_weight=\"0.5\"><text>返回</text>"
    u"<normal>bottombar_bg_normal</normal><pushed>bottombar_bg_press</pushed></button><imageview"
    u" layout_height=\"fill_parent\"><image>bottombar_cutline</image></imageview><button"
    u" id=\"save\" layout_width=\"fill_parent\" layout_height=\"fill_parent\" alignment=\"center\""
    u" layout_weight=\"0.5\"><text>保存</text><normal>bottombar_bg_normal</normal>"
    u"<pushed>bottombar_bg_press</pushed></button></view></root>";

}  // namespace

SetFavoriteView::SetFavoriteView(int favorite, views::View* settings)
    : choice_(favorite), settings_(settings) {
  layout::ConfigParser parser(this);
  // On a parse failure the constructor returns with both mark pointers null, while choice_ still
  // holds the passed value.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  contact_pic_ = parser.GetViewById("contact_pic");
  message_pic_ = parser.GetViewById("message_pic");
  // The stored choice shows its mark from the start.
  if (favorite == kContactPage) Mark(contact_pic_, kContactPage);
  // A stored value other than 1 or 4 shows no mark, and choice_ keeps that value until a tap.
  if (favorite == kMessagePage) Mark(message_pic_, kMessagePage);
}

SetFavoriteView::~SetFavoriteView() = default;

void SetFavoriteView::Mark(views::View* mark, int choice) {
  // Only the earlier mark is hidden, so at most one mark shows. Tapping the option that is already
  // marked leaves its mark visible. For example, with contact marked, tapping message hides
  // contact_pic_, shows message_pic_ and sets choice_ to 4.
  if (shown_ && shown_ != mark) shown_->SetVisible(false);
  mark->SetVisible(true);
  shown_ = mark;
  choice_ = choice;
}

void SetFavoriteView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  if (id == u"contact" || id == u"message") {
    if (id == u"contact")
      Mark(contact_pic_, kContactPage);
    else
      Mark(message_pic_, kMessagePage);
    // The visibility of a mark changed, so the page is laid out and repainted.
    Layout();
    SchedulePaint();
  } else if (id == u"save") {
    // Only "save" stores the value; "cancel" leaves the profile as it was. The settings page, if
    // one was given, is laid out again before this page pops.
    Profile::GetInstance()->SetFavoriteViewId(choice_);
    if (settings_) settings_->Layout();
    page_kit::PopPage(this);
  } else if (id == u"cancel") {
    page_kit::PopPage(this);
  }
}

}  // namespace shell
