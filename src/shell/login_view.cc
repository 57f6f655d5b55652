/*
 * Builds the login page from an inline layout with two panels: a choice panel and a form panel
 * that replaces it. ButtonPressed sends each tap by its string id to a panel switch, the country
 * picker, a login or a guest account. Both account paths run their task through RunAccountTask
 * and, on success, end the current message loop with a result code naming how the user got in. A
 * failed login shows its reason in the form's prompt.
 */
#include "shell/login_view.h"

#include "base/logging.h"
#include "base/message_loop.h"
#include "layout/config_parser.h"
#include "page_kit/account_tasks.h"
#include "views/controls/label.h"

namespace shell {

namespace {

// Panel "first" holds show_login and experience; panel "second" holds back and the form: country,
// number, password, the hidden prompt, login and a forget_password button that starts hidden.
const char16_t kLayout[] =
    u"<root layout=\"relative\" background=\"#e0e8eb\"><view background=\"@login_bg\" id=\"first\""
    u" layout=\"vertical\" layout_height=\"fill_parent\" layout_width=\"fill_parent\" >"
    u"<draggableviewex layout_width=\"fill_parent\" layout_height=\"fill_parent\"><button"
    u" id=\"show_login\" alignment=\"center\" layout_width=\"fill_parent\" layout_height=\"44\""
    u" pad_top=\"160\" pad_left=\"36\" pad_right=\"36\"><text>登录</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder></button>"
    u"<button id=\"experience\"  alignment=\"center\"  layout_width=\"fill_parent\""
    u" layout_height=\"44\" pad_top=\"16\" pad_left=\"36\" pad_right=\"36\"><text>立即体验</text>"
    u"<normal_folder>btn_green</normal_folder><pushed_folder>btn_green</pushed_folder></button>"
    u"</draggableviewex></view><view id=\"second\" visible=\"false\" layout=\"vertical\""
    u" layout_height=\"fill_parent\" layout_width=\"fill_parent\"><view background=\"@topbar_bg\""
    u" layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"30\"><label"
    u" font_color=\"#032869\" font_size=\"20\" alignment=\"center\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\"><text>用户登录</text></label><button id=\"back\""
    u" align_parent_left=\"true\" center_vertical=\"true\" pad_left=\"6\"><icon>topbar_ic_back</icon>"
    u"<normal>topbar_bg</normal><pushed>topbar_ic_press</pushed></button></view><draggableviewex"
    u" id=\"form\" layout_width=\"fill_parent\" layout_height=\"fill_parent\"><view layout=\"vertical\""
    u" background=\"#ffffff\" pad_left=\"12\" pad_top=\"20\" pad_right=\"12\""
    u" layout_width=\"fill_parent\" layout_height=\"36\"><border><corner_radius>5</corner_radius>"
    u"</border><button id=\"country\" layout_height=\"fill_parent\" layout_width=\"fill_parent\""
    u" alignment=\"center\" /></view><view id=\"number_view\" layout=\"relative\""
    u" layout_width=\"fill_parent\" layout_height=\"44\" pad_left=\"12\" pad_right=\"12\""
    u" pad_top=\"16\"><textfield id=\"number\" number=\"true\" tip=\"手机号\""
    u" layout_width=\"fill_parent\" pad_left=\"5\" pad_right=\"5\" center_vertical=\"true\"/></view>"
    u"<view id=\"password_view\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"44\" pad_left=\"12\" pad_right=\"12\" pad_top=\"8\"><textfield"
    u" id=\"password\"  password=\"true\" tip=\"密码\" layout_width=\"fill_parent\" pad_left=\"5\""
    u" pad_right=\"5\" center_vertical=\"true\"/></view><label id=\"prompt\""
    u" layout_width=\"fill_parent\" visible=\"false\" color=\"#ff0000\" pad_top=\"10\"></label>"
    u"<button id=\"login\" alignment=\"center\" layout_width=\"fill_parent\" layout_height=\"36\""
    u" pad_left=\"12\" pad_right=\"12\" pad_top=\"16\"><text>登录</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder></button>"
    u"<button visible=\"false\" id=\"forget_password\" alignment=\"center\""
    u" layout_width=\"fill_parent\" layout_height=\"36\" pad_left=\"12\" pad_right=\"12\""
    u" pad_top=\"16\"><text>忘记密码</text><normal_folder>btn_blue</normal_folder>"
    u"<pushed_folder>btn_blue</pushed_folder></button></draggableviewex></view></root>";

}  // namespace

LoginView::LoginView() {
  layout::ConfigParser parser(this);
  // On a failed parse nothing is bound and first_ and second_ are never looked up, so the page
  // shows nothing.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  BindLoginForm(parser);
  first_ = parser.GetViewById("first");
  second_ = parser.GetViewById("second");
}

LoginView::~LoginView() = default;

void LoginView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  if (id == u"login") {
    LogIn();
  } else if (id == u"experience") {
    CreateGuestAccount();
  } else if (id == u"show_login") {
    // Only one panel is visible at a time; Relayout lets the shown panel take the space the hidden
    // one gave up.
    first_->SetVisible(false);
    second_->SetVisible(true);
    Relayout();
  } else if (id == u"back") {
    // Going back clears both fields and hides the prompt, so reopening the form starts empty with
    // no stale error.
    number_->SetText(std::u16string());
    password_->SetText(std::u16string());
    prompt_->SetText(std::u16string());
    prompt_->SetVisible(false);
    first_->SetVisible(true);
    second_->SetVisible(false);
    Relayout();
  } else if (id == u"country") {
    OpenCountryPicker();
  }
}

void LoginView::LogIn() {
  // An invalid form stops here, before the prompt is cleared or any task runs.
  if (!CheckLoginForm()) return;
  prompt_->SetText(std::u16string());
  HidePrompt();
  page_kit::ClearPageFocus(this);
  // Taken before the task so that, once RunAccountTask returns, *alive tells whether this page
  // still exists; no member is touched when it does not.
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  if (!page_kit::RunAccountTask(this, new page_kit::LoginTask(number_->text(), password_->text()),
                                &outcome))
    return;
  if (!*alive) return;
  if (outcome.ok) {
    // Ends the loop running this page with kLoggedIn, which is how the caller learns the login
    // worked.
    base::MessageLoop::current()->QuitWithResult(kLoggedIn);
    return;
  }
  // An empty failure text falls back to a fixed network hint, so the prompt is never shown blank.
  ShowPrompt(outcome.text.empty() ? u"请检查网络" : outcome.text);
}

void LoginView::CreateGuestAccount() {
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  if (!page_kit::RunAccountTask(this, new page_kit::GuestAccountTask, &outcome)) return;
  // Unlike LogIn, a failed guest account shows no prompt; the page simply stays open.
  if (*alive && outcome.ok) base::MessageLoop::current()->QuitWithResult(kGuestAccount);
}

}  // namespace shell
