/*
 * Holds two registration pages built from markup layouts. RegisterWuzoView works in two steps on
 * one page. RequestCode asks the service for a verification code for the typed number, then reads
 * the code from an incoming SMS; on success the second panel shows the number and code. Activate
 * sends them with name, password and gender, and quits the current message loop when done.
 * VerifyCodeView takes the number from LoginService, has the user type the code, and pops itself
 * after activation. Both read a life_ token before each account task and stop if the page was
 * deleted meanwhile.
 */
#include "shell/register_wuzo_view.h"

#include <memory>

#include "base/logging.h"
#include "base/message_loop.h"
#include "base/time.h"
#include "client/login_service.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "page_kit/account_tasks.h"
#include "page_kit/page_message.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"

namespace shell {

namespace {

const char16_t kRegisterLayout[] =
    u"<root layout=\"relative\" background=\"#f2f3f4\" >"
    u"<view id=\"step_one\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout=\"vertical\">"
    u"<draggableviewex layout_height=\"fill_parent\" layout_width=\"fill_parent\""
    u" layout_weight=\"1.0\">"
    u"<label  font_size=\"21\" alignment=\"center\" layout_width=\"fill_parent\"><text>"
    u"免费注册</text></label>"
    u"<label id=\"prompt\" multiline=\"true\" font_color=\"#707070\" pad_top=\"5\""
    u" pad_bottom=\"5\" layout_width=\"fill_parent\"><text>"
    u"我们绝不会向任何第三方透漏你的手机号或显示您的非公开信息</text></label><groupview layout_width=\"fill_parent\">"
    u"<group><textfield id=\"number\" number=\"true\" tip=\"输入您的手机号\" cell_height=\"40\"/>"
    u"</group></groupview>"
    u"<button id=\"register\"  layout_alignment=\"center\"  alignment=\"center\""
    u" layout_width=\"fill_parent\" layout_height=\"44\" pad_top=\"10\" pad_left=\"5\""
    u" pad_right=\"5\"><text>注册</text><normal_folder>btn_blue</normal_folder>"
    u"<pushed_folder>btn_blue</pushed_folder></button></draggableviewex>"
    u"<button id=\"cancel\" alignment=\"center\" layout_width=\"fill_parent\""
    u" layout_height=\"30\"><text>返回</text><normal>bottombar_bg_normal</normal><pushed>"
    u"bottombar_bg_press</pushed></button></view>"
    u"<view id=\"step_two\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout=\"fill\"><draggableviewex>"
    u"<label id=\"number_display\" multiline=\"true\" alignment=\"left\""
    u" layout_width=\"fill_parent\" layout_height=\"dependon_width\"/>"
    u"<textfield id=\"realname\"   layout_width=\"fill_parent\" layout_height=\"44\""
    u" tip=\"输入用户名\"/>"
    u"<textfield id=\"password\" password=\"true\"  layout_width=\"fill_parent\""
    u" layout_height=\"44\" tip=\"输入密码\"/>"
    u"<view layout_width=\"fill_parent\" layout_height=\"30\" layout=\"relative\">"
    u"<label id=\"gender\" alignment=\"left\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" pad_left=\"10\"><text>男</text></label>"
    u"<button id=\"gender_change\" layout_height=\"30\" alignment=\"center\""
    u" align_parent_right=\"true\"><text>更换性别</text><normal_folder>"
    u"btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder></button></view>"
    u"<button id=\"ok\" layout_width=\"fill_parent\" layout_height=\"44\" pad_left=\"6\""
    u" pad_right=\"6\" alignment=\"center\"><text>确定</text><normal_folder>"
    u"btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder></button>"
    u"<button id=\"cancel_2\" layout_width=\"fill_parent\" layout_height=\"44\""
    u" pad_left=\"6\" pad_right=\"6\" alignment=\"center\"><text>稍后再说</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder>"
    u"</button>"
    u"<button id=\"recheck\" layout_width=\"fill_parent\" layout_height=\"44\""
    u" pad_left=\"6\" pad_right=\"6\" alignment=\"center\"><text>重新注册</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder>"
    u"</button></draggableviewex></view></root>";

const char16_t kVerifyCodeLayout[] =
    u"<root layout=\"fill\" background=\"#f2f3f4\">"
    u"<draggableviewex layout_height=\"fill_parent\" layout_width=\"fill_parent\""
    u" layout_weight=\"1.0\">"
    u"<label id=\"number\" layout_width=\"fill_parent\" layout_height=\"60\"/>"
    u"<textfield id=\"verify_code\"  layout_width=\"fill_parent\" layout_height=\"44\""
    u" tip=\"输入您收到的验证码\"/>"
    u"<textfield id=\"realname\"   layout_width=\"fill_parent\" layout_height=\"44\""
    u" tip=\"输入用户名\"/>"
    u"<textfield id=\"password\" password=\"true\"  layout_width=\"fill_parent\""
    u" layout_height=\"44\" tip=\"输入密码\"/>"
    u"<view layout_width=\"fill_parent\" layout_height=\"30\" layout=\"relative\">"
    u"<label id=\"gender\" alignment=\"left\" layout_width=\"fill_parent\""
    u" layout_height=\"fill_parent\" pad_left=\"10\"><text>男</text></label>"
    u"<button id=\"gender_change\" layout_height=\"30\" alignment=\"center\""
    u" align_parent_right=\"true\"><text>更换性别</text><normal_folder>"
    u"btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder></button></view>"
    u"<button id=\"ok\" layout_width=\"fill_parent\" layout_height=\"44\" pad_left=\"6\""
    u" pad_right=\"6\" alignment=\"center\"><text>确定</text><normal_folder>"
    u"btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder></button>"
    u"<button id=\"cancel\" layout_width=\"fill_parent\" layout_height=\"44\""
    u" pad_left=\"6\" pad_right=\"6\" alignment=\"center\"><text>稍后再说</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder>"
    u"</button>"
    u"<button id=\"recheck\" layout_width=\"fill_parent\" layout_height=\"44\""
    u" pad_left=\"6\" pad_right=\"6\" alignment=\"center\"><text>重新注册</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder>"
    u"</button></draggableviewex></root>";

// A failed request the service gave no text for.
const char16_t kRegisterFailed[] = u"注册失败";

// An empty error text from the service is replaced by the fixed failure text.
std::u16string FailureText(const std::u16string& error) {
  return error.empty() ? kRegisterFailed : error;
}

}  // namespace

// Swaps the label between its two texts, so two presses restore the first; a null label leaves
// nothing to change.
void GenderChoice::Toggle() {
  if (label_) label_->SetText(value() == 1 ? u"女" : u"男");
}

// Gives 1 while the label shows the layout's initial text and 2 otherwise, including when there is
// no label.
int GenderChoice::value() const {
  return label_ && label_->GetText() == u"男" ? 1 : 2;
}

RegisterWuzoView::RegisterWuzoView() {
  layout::ConfigParser parser(this);
  // On a failed parse the constructor returns before any member pointer is set.
  if (!parser.Parse(kRegisterLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  number_ = static_cast<views::Textfield*>(parser.GetViewById("number"));
  realname_ = static_cast<views::Textfield*>(parser.GetViewById("realname"));
  password_ = static_cast<views::Textfield*>(parser.GetViewById("password"));
  gender_label_ = static_cast<views::Label*>(parser.GetViewById("gender"));
  step_one_ = parser.GetViewById("step_one");
  step_two_ = parser.GetViewById("step_two");
  number_display_ = static_cast<views::Label*>(parser.GetViewById("number_display"));
  // gender_ reads and changes this label, and the gender sent on activation comes from the label's
  // text.
  gender_ = GenderChoice(gender_label_);
  // Each field is registered in the keyboard form with the button of its step: the number with
  // register, and name and password with ok.
  keyboard_form()->Add(number_, parser.GetViewById("register"));
  keyboard_form()->Add(realname_, parser.GetViewById("ok"));
  keyboard_form()->Add(password_, parser.GetViewById("ok"));
  // Step one shows first; the layout leaves both panels visible.
  step_two_->SetVisible(false);
}

RegisterWuzoView::~RegisterWuzoView() = default;

// True only when the second panel exists and is visible.
bool RegisterWuzoView::in_step_two() const {
  return step_two_ && step_two_->IsVisible();
}

std::u16string RegisterWuzoView::number_display() const {
  return number_display_ ? number_display_->GetText() : std::u16string();
}

void RegisterWuzoView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  // Buttons of both panels arrive here, since both panels live in this page.
  if (id == u"register") {
    RequestCode();
  } else if (id == u"ok") {
    Activate();
  } else if (id == u"recheck") {
    // Returns to step one without clearing any field.
    ShowStep(false);
  } else if (id == u"gender_change") {
    page_kit::ClearPageFocus(this);
    gender_.Toggle();
    SchedulePaint();
  } else if (id == u"cancel" || id == u"cancel_2") {
    // Either cancel quits the current message loop, ending a modal run such as the one
    // VerifyCodeView's recheck starts.
    base::MessageLoop::current()->Quit();
  }
}

void RegisterWuzoView::ShowStep(bool two) {
  step_one_->SetVisible(!two);
  step_two_->SetVisible(two);
  Layout();
  SchedulePaint();
}

void RegisterWuzoView::RequestCode() {
  const std::u16string number = number_->text();
  // An empty number shows a message and sends nothing.
  if (number.empty()) {
    page_kit::ShowPageMessage(this, u"手机号不能为空");
    return;
  }
  page_kit::ClearPageFocus(this);
  // The token is read before the task because the page may be deleted while the task runs; in that
  // case *alive is false afterwards.
  const std::shared_ptr<const bool> alive = life_.token();
  // Taken before the code is requested and handed to the SMS read task.
  const base::Time request_time = base::Time::Now();
  page_kit::TaskOutcome requested;
  const bool ran =
      page_kit::RunAccountTask(this, new page_kit::RequestVerifyCodeTask(number), &requested);
  // If the page is gone, no member may be touched, so the method returns at once.
  if (!*alive) return;
  if (!ran || !requested.ok) {
    // A task that did not run shows nothing; one that ran and failed shows the service's text or
    // the fixed failure text.
    if (ran) page_kit::ShowPageMessage(this, FailureText(requested.text));
    // Checked again because showing the message lies between the first check and this write; after
    // any failure the number field is emptied.
    if (*alive) number_->SetText(std::u16string());
    return;
  }
  page_kit::TaskOutcome read;
  // A read task that did not run, or a deleted page, ends the method silently.
  if (!page_kit::RunAccountTask(this, new page_kit::ReadSmsCodeTask(request_time), &read) ||
      !*alive)
    return;
  if (!read.ok) {
    // When the code could not be read, the page shows a message and quits the current loop,
    // leaving the page.
    page_kit::ShowPageMessage(this, u"自动读取验证码失败,请在收到验证短信后激活");
    base::MessageLoop::current()->Quit();
    return;
  }
  // verify_code_ keeps the read code for Activate, which sends it with the typed number.
  verify_code_ = read.text;
  number_display_->SetText(u" 手机号码：" + number + u"  验证码：" + verify_code_);
  // Step two appears only after both tasks have succeeded.
  ShowStep(true);
}

void RegisterWuzoView::Activate() {
  // Name is checked before password, so only the first empty field is reported; the number is not
  // checked again here.
  if (realname_->text().empty()) {
    page_kit::ShowPageMessage(this, u"姓名不能为空");
    return;
  }
  if (password_->text().empty()) {
    page_kit::ShowPageMessage(this, u"密码不能为空");
    return;
  }
  page_kit::ClearPageFocus(this);
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  // The number is read from step one's field at this point, so it is whatever that field holds
  // now.
  if (!page_kit::RunAccountTask(
          this,
          new page_kit::ActivateAccountTask(number_->text(), verify_code_, realname_->text(),
                                            password_->text(), gender_.value()),
          &outcome) ||
      !*alive)
    return;
  // A failed activation keeps the page on step two with its fields intact.
  if (!outcome.ok) {
    page_kit::ShowPageMessage(this, FailureText(outcome.text));
    return;
  }
  page_kit::ShowPageMessage(this, u"注册成功");
  // Success quits the current loop only if showing the message did not delete the page.
  if (*alive) base::MessageLoop::current()->Quit();
}

// mobile_ is fixed at construction from LoginService, so a number changed later is not seen by
// this page.
VerifyCodeView::VerifyCodeView() : mobile_(LoginService::GetInstance()->phone_number()) {
  layout::ConfigParser parser(this);
  if (!parser.Parse(kVerifyCodeLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  number_ = static_cast<views::Label*>(parser.GetViewById("number"));
  gender_label_ = static_cast<views::Label*>(parser.GetViewById("gender"));
  verify_code_ = static_cast<views::Textfield*>(parser.GetViewById("verify_code"));
  realname_ = static_cast<views::Textfield*>(parser.GetViewById("realname"));
  password_ = static_cast<views::Textfield*>(parser.GetViewById("password"));
  gender_ = GenderChoice(gender_label_);
  views::View* ok = parser.GetViewById("ok");
  // All three fields are registered with the ok button.
  for (views::Textfield* field : {verify_code_, realname_, password_})
    keyboard_form()->Add(field, ok);
  // Reached only after a successful parse, so number_ is set here.
  number_->SetText(u"注册手机号:" + mobile_);
}

VerifyCodeView::~VerifyCodeView() = default;

std::u16string VerifyCodeView::number_text() const {
  return number_ ? number_->GetText() : std::u16string();
}

void VerifyCodeView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  const std::u16string id = sender->GetStringId();
  if (id == u"ok") {
    Activate();
  } else if (id == u"cancel") {
    // cancel pops the page without sending anything.
    page_kit::PopPage(this);
  } else if (id == u"recheck") {
    // This page leaves the stack but lives until its handler has returned:
    // a page deleted under its own nested run would be used after it went.
    layout::NavigationView* navigation = layout::FindNavigationView(this);
    // The navigation view is looked up before DetachView, and the handler goes on only when the
    // direct parent is a NavigationView.
    auto* stack = dynamic_cast<layout::NavigationView*>(GetParent());
    if (!stack) return;
    stack->DetachView(this);
    // self now owns this page, so the page is deleted when the handler returns, after the modal
    // run below has ended.
    std::unique_ptr<VerifyCodeView> self(this);
    auto registration = std::make_unique<RegisterWuzoView>();
    // Not parent-owned, so the unique_ptr keeps ownership while the navigation view shows the
    // page.
    registration->SetParentOwned(false);
    // Blocks until the registration page quits the loop; then registration is destroyed first and
    // this page last, in reverse order of declaration.
    layout::RunViewModal(navigation, registration.get());
  } else if (id == u"gender_change") {
    page_kit::ClearPageFocus(this);
    gender_.Toggle();
    SchedulePaint();
  }
}

void VerifyCodeView::Activate() {
  // Without a stored number or a typed code, nothing is sent and no message is shown; name and
  // password are not checked here.
  if (mobile_.empty() || verify_code_->text().empty()) return;
  page_kit::ClearPageFocus(this);
  const std::shared_ptr<const bool> alive = life_.token();
  page_kit::TaskOutcome outcome;
  if (!page_kit::RunAccountTask(
          this,
          new page_kit::ActivateAccountTask(mobile_, verify_code_->text(), realname_->text(),
                                            password_->text(), gender_.value()),
          &outcome) ||
      !*alive)
    return;
  // On failure the page stays, showing the service's text or the fixed failure text.
  if (!outcome.ok) {
    page_kit::ShowPageMessage(this, FailureText(outcome.text));
    return;
  }
  page_kit::ShowPageMessage(this, u"注册成功");
  // Success pops the page unless showing the message already deleted it.
  if (*alive) page_kit::PopPage(this);
}

}  // namespace shell
