/*
 * Runs the account upgrade pages. RegisterMobileView sends the mobile number to be bound and, on
 * success, replaces itself in the navigation view with FirstRunLoginView. That page verifies the
 * number and password and, when the login service reports user status 1, shows CompleteProfileView
 * modally over itself. Each page builds itself by parsing layout markup held in code and finds its
 * fields by id. Account requests run through page_kit::RunAccountTask, and afterwards a life token
 * tells whether the page still exists. Leaving by cancel or back, finishing the login and
 * submitting the profile each clear the login service's BUSY_ACCOUNT_REQUEST flag.
 */
#include "shell/account_upgrade_views.h"

#include <memory>

#include "base/logging.h"
#include "base/message_loop.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"
#include "page_kit/account_messages.h"
#include "page_kit/account_tasks.h"
#include "page_kit/page_message.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"

namespace shell {

namespace {

// Parsed by RegisterMobileView. Its constructor and ButtonPressed rely on the ids country, mobile,
// background, ok and cancel.
const char16_t kRegisterMobileLayout[] =
    u"<root layout=\"vertical\" background=\"#F2F3F4\">"
    u"<view background=\"@topbar_bg\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"30\">"
    u"<label font_color=\"#032869\" font_size=\"20\" alignment=\"center\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\"><text>用户注册</text>"
    u"</label>"
    u"<button id=\"cancel\" align_parent_left=\"true\" center_vertical=\"true\""
    u" pad_left=\"6\"><icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>"
    u"topbar_ic_press</pushed></button></view>"
    u"<draggableviewex id=\"form\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\">"
    u"<view layout=\"vertical\" background=\"#ffffff\" pad_left=\"12\" pad_top=\"20\""
    u" pad_right=\"12\" layout_width=\"fill_parent\" layout_height=\"36\"><border>"
    u"<corner_radius>5</corner_radius></border>"
    u"<button id=\"country\" layout_height=\"fill_parent\" layout_width=\"fill_parent\""
    u" alignment=\"center\" /></view>"
    u"<label  alignment=\"center\" font_size=\"14\" layout_width=\"fill_parent\""
    u" pad_top=\"25\"><text>输入你的手机号，将会收到一条密码短信</text></label>"
    u"<view id=\"background\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"44\" pad_left=\"12\" pad_right=\"12\" pad_top=\"8\">"
    u"<textfield id=\"mobile\" tip=\"手机号码（必填）\" number=\"true\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\" pad_left=\"5\""
    u" pad_right=\"5\"/></view>"
    u"<button id=\"ok\"  layout_width=\"fill_parent\" layout_height=\"36\""
    u" alignment=\"center\" pad_left=\"12\" pad_right=\"12\" pad_top=\"25\"><text>"
    u"注册</text><normal_folder>btn_blue</normal_folder><pushed_folder>"
    u"btn_blue</pushed_folder></button></draggableviewex></root>";

// Parsed by FirstRunLoginView. BindLoginForm looks up number, password, prompt, number_view,
// password_view, form, login and country, and ButtonPressed handles back.
const char16_t kFirstRunLoginLayout[] =
    u"<root layout=\"vertical\" background=\"#e0e8eb\">"
    u"<view background=\"@topbar_bg\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"30\">"
    u"<label font_color=\"#032869\" font_size=\"20\" alignment=\"center\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\"><text>用户登录</text>"
    u"</label>"
    u"<button id=\"back\" align_parent_left=\"true\" center_vertical=\"true\""
    u" pad_left=\"6\"><icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>"
    u"topbar_ic_press</pushed></button></view>"
    u"<draggableviewex id=\"form\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\">"
    u"<view layout=\"vertical\" background=\"#ffffff\" pad_left=\"12\" pad_top=\"20\""
    u" pad_right=\"12\" layout_width=\"fill_parent\" layout_height=\"36\"><border>"
    u"<corner_radius>5</corner_radius></border>"
    u"<button id=\"country\" layout_height=\"fill_parent\" layout_width=\"fill_parent\""
    u" alignment=\"center\" /></view>"
    u"<view id=\"number_view\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"44\" pad_left=\"12\" pad_right=\"12\" pad_top=\"16\">"
    u"<textfield id=\"number\" number=\"true\" tip=\"手机号\" layout_width=\"fill_parent\""
    u" pad_left=\"5\" pad_right=\"5\" center_vertical=\"true\"/></view>"
    u"<view id=\"password_view\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"44\" pad_left=\"12\" pad_right=\"12\" pad_top=\"8\">"
    u"<textfield id=\"password\"  password=\"true\" tip=\"密码\""
    u" layout_width=\"fill_parent\" pad_left=\"5\" pad_right=\"5\""
    u" center_vertical=\"true\"/></view>"
    u"<label id=\"prompt\" layout_width=\"fill_parent\" visible=\"false\""
    u" color=\"#ff0000\" pad_top=\"10\"></label>"
    u"<button id=\"login\" alignment=\"center\" layout_width=\"fill_parent\""
    u" layout_height=\"36\" pad_left=\"12\" pad_right=\"12\" pad_top=\"16\"><text>"
    u"登录</text><normal_folder>btn_blue</normal_folder><pushed_folder>"
    u"btn_blue</pushed_folder></button></draggableviewex></root>";

// Parsed by CompleteProfileView. This layout has no back button, and the page's handler acts only
// on ok.
const char16_t kCompleteProfileLayout[] =
    u"<root layout=\"vertical\" background=\"#F2F3F4\">"
    u"<view background=\"@topbar_bg\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"30\">"
    u"<label font_color=\"#032869\" font_size=\"20\" alignment=\"center\""
    u" layout_width=\"fill_parent\" layout_height=\"fill_parent\"><text>用户协议</text>"
    u"</label></view>"
    u"<draggableviewex id=\"form\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\">"
    u"<label  font_size=\"12\" font_weight=\"bold\" alignment=\"center\""
    u" layout_width=\"fill_parent\" pad_top=\"20\"><text>输入真实姓名，方便你的好友找到你</text></label>"
    u"<view  layout=\"horizontal_grid\" layout_width=\"fill_parent\" layout_height=\"44\""
    u" pad_top=\"8\" pad_left=\"24\" pad_right=\"24\">"
    u"<label font_weight=\"bold\" font_size=\"15\"><text>姓名:</text></label>"
    u"<view id=\"background1\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" layout_weight=\"1.0\" pad_left=\"10\">"
    u"<textfield id=\"realname\" tip=\" \" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" pad_left=\"5\" pad_right=\"5\" /></view></view>"
    u"<label font_size=\"12\" alignment=\"center\" layout_width=\"fill_parent\""
    u" pad_top=\"20\"><text>密码须6-20位，由字母或数字组成</text></label>"
    u"<view  layout=\"horizontal_grid\" layout_width=\"fill_parent\" layout_height=\"44\""
    u" pad_top=\"8\" pad_left=\"24\" pad_right=\"24\">"
    u"<label font_weight=\"bold\" font_size=\"15\"><text>密码:</text></label>"
    u"<view id=\"background2\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" layout_weight=\"1.0\" pad_left=\"10\">"
    u"<textfield id=\"password\" tip=\" \" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" pad_left=\"5\" pad_right=\"5\" password=\"true\" />"
    u"</view></view>"
    u"<button id=\"ok\"  layout_width=\"fill_parent\" layout_height=\"36\""
    u" alignment=\"center\" pad_left=\"24\" pad_right=\"24\" pad_top=\"20\"><text>"
    u"完成</text><normal_folder>btn_blue</normal_folder><pushed_folder>"
    u"btn_blue</pushed_folder></button>"
    u"<view layout=\"relative\" layout_height=\"20\" layout_width=\"fill_parent\""
    u" pad_left=\"24\" pad_top=\"8\">"
    u"<label font_color=\"#088aad\" font_size=\"12\" layout_width=\"60\""
    u" layout_height=\"fill_parent\" align_parent_left=\"true\"><text>用户协议</text></label>"
    u"<button id=\"agreement\" layout_width=\"60\" layout_height=\"fill_parent\""
    u" align_parent_left=\"true\"></button></view></draggableviewex></root>";

// Called on each exit from the upgrade pages, so that the BUSY_ACCOUNT_REQUEST flag does not stay
// set after the flow ends.
void ClearUpgradeBusyBit() {
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, false);
}

}  // namespace

RegisterMobileView::RegisterMobileView() {
  layout::ConfigParser parser(this);
  // On a parse failure the constructor stops before any field is bound.
  if (!parser.Parse(kRegisterMobileLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  mobile_ = static_cast<views::Textfield*>(parser.GetViewById("mobile"));
  page_kit::SetInputBoxBackgrounds(parser, {"background"});
  page_kit::StyleAccountField(mobile_, nullptr);
  // The ok button is kept visible above the soft keyboard while the mobile field has focus.
  keyboard_form()->Add(mobile_, parser.GetViewById("ok"));
  BindCountryButton(parser);
}

RegisterMobileView::~RegisterMobileView() = default;

void RegisterMobileView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  page_kit::ClearPageFocus(this);
  const std::u16string id = sender->GetStringId();
  if (id == u"ok") {
    Bind();
  } else if (id == u"country") {
    OpenCountryPicker();
  } else {
    ClearUpgradeBusyBit();
    page_kit::PopPage(this);
  }
}

void RegisterMobileView::Bind() {
  // An empty number is refused locally, before any request is made.
  if (mobile_->text().empty()) {
    page_kit::ShowPageMessage(this, u"号码不能为空");
    return;
  }
  // The page may be closed while RunAccountTask runs. The token's value is false once that has
  // happened, so after the task returns no member is touched unless *alive still holds.
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  if (!page_kit::RunAccountTask(this, new page_kit::BindMobileTask(mobile_->text()), &outcome) ||
      !*alive)
    return;
  if (!outcome.ok) {
    // A failure text from the task is shown as it is; an empty one falls back to this page's own
    // message.
    page_kit::ShowPageMessage(this, outcome.text.empty() ? u"注册失败" : outcome.text);
    return;
  }
  page_kit::ShowPageMessage(this, u"请在收到短信后登录并完善个人信息");
  // The page may also be closed while the message is up, so the token is checked again before the
  // page is replaced.
  if (!*alive) return;
  // The pop may delete this page at once: nothing of it is used after.
  auto* navigation = dynamic_cast<layout::NavigationView*>(GetParent());
  if (!navigation) return;
  navigation->PopView(this, true, true);
  auto* login = new FirstRunLoginView;
  // If the animated push is refused, the login page is pushed again without animation.
  if (!navigation->PushView(login, true)) navigation->PushView(login, false);
}

// BindLoginForm binds the country button as well, so no separate BindCountryButton call is needed
// here.
FirstRunLoginView::FirstRunLoginView() {
  layout::ConfigParser parser(this);
  if (!parser.Parse(kFirstRunLoginLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  BindLoginForm(parser);
  number_->SetText(LoginService::GetInstance()->user_name());
}

FirstRunLoginView::~FirstRunLoginView() = default;

void FirstRunLoginView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  // Focus is not cleared here. LogIn clears it only once CheckLoginForm passes, so a missing field
  // keeps its focus.
  if (id == u"login") {
    LogIn();
  } else if (id == u"back") {
    ClearUpgradeBusyBit();
    page_kit::PopPage(this);
  } else if (id == u"country") {
    OpenCountryPicker();
  }
}

void FirstRunLoginView::LogIn() {
  if (!CheckLoginForm()) return;
  page_kit::ClearPageFocus(this);
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  if (!page_kit::RunAccountTask(
          this, new page_kit::VerifyMobileTask(number_->text(), password_->text()), &outcome) ||
      !*alive)
    return;
  if (!outcome.ok) {
    // Errors on this page go to the inline prompt rather than a page message. An empty failure
    // text falls back to a network hint.
    ShowPrompt(outcome.text.empty() ? u"请检查网络" : outcome.text);
    return;
  }
  // Status 1 asks for the profile to be completed. The profile page runs modally inside
  // RunCompleteProfile, and this page may be gone by the time that call returns.
  if (LoginService::GetInstance()->user_status() == 1) {
    RunCompleteProfile(this);
    if (!*alive) return;
  }
  // The upgrade has ended, whether or not a profile was asked for.
  ClearUpgradeBusyBit();
  page_kit::PopPage(this);
}

CompleteProfileView::CompleteProfileView() {
  layout::ConfigParser parser(this);
  if (!parser.Parse(kCompleteProfileLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  realname_ = static_cast<views::Textfield*>(parser.GetViewById("realname"));
  password_ = static_cast<views::Textfield*>(parser.GetViewById("password"));
  page_kit::SetInputBoxBackgrounds(parser, {"background1", "background2"});
  page_kit::StyleAccountField(realname_, nullptr);
  page_kit::StyleAccountField(password_, nullptr);
  // Both fields keep the ok button above the soft keyboard.
  keyboard_form()->Add(realname_, parser.GetViewById("ok"));
  keyboard_form()->Add(password_, parser.GetViewById("ok"));
}

CompleteProfileView::~CompleteProfileView() = default;

void CompleteProfileView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  page_kit::ClearPageFocus(this);
  // Only ok acts. Any other button, such as agreement, just clears focus.
  if (sender->GetStringId() == u"ok") Submit();
}

void CompleteProfileView::Submit() {
  // If either field is empty, the submit stops before any request is made.
  if (realname_->text().empty() || password_->text().empty()) {
    page_kit::ShowPageMessage(this, u"姓名/密码不能为空");
    return;
  }
  // As on the other pages, the token guards against the page being gone once the task returns.
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  if (!page_kit::RunAccountTask(
          this, new page_kit::UpdatePersonalInfoTask(realname_->text(), password_->text()),
          &outcome) ||
      !*alive)
    return;
  if (!outcome.ok) {
    page_kit::ShowPageMessage(this, outcome.text.empty() ? u"提交失败" : outcome.text);
    return;
  }
  // Status 3 after the update is announced by posting kMsgProfileCompleted to this thread's
  // message queue, with both parameters zero.
  if (LoginService::GetInstance()->user_status() == 3)
    PostThreadMessageW(GetCurrentThreadId(), page_kit::kMsgProfileCompleted, 0, 0);
  ClearUpgradeBusyBit();
  // Quitting the current message loop is how this page ends the modal run that RunCompleteProfile
  // started.
  base::MessageLoop::current()->Quit();
}

void RunCompleteProfile(views::View* page) {
  auto profile = std::make_unique<CompleteProfileView>();
  // The page is marked as not owned by its parent, so the view tree does not delete it; the
  // unique_ptr deletes it once RunViewModal returns.
  profile->SetParentOwned(false);
  layout::RunViewModal(layout::FindNavigationView(page), profile.get());
}

}  // namespace shell
