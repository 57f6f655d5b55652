#include "shell/account_form_page.h"

#include <algorithm>

#include "client/profile.h"
#include "layout/config_parser.h"
#include "layout/draggable_view.h"
#include "layout/navigation_view.h"
#include "platform/shell/sip.h"
#include "shell/countries_view.h"
#include "views/controls/button/text_button.h"
#include "views/controls/label.h"

namespace shell {

namespace {

const SkColor kPromptColor = 0xFFFF0000;

}  // namespace

std::u16string CountryPage::country_text() const {
  return country_ ? country_->text() : std::u16string();
}

void CountryPage::OnCountrySelected(const std::u16string& name, const std::u16string& code) {
  country_->SetText(CountryButtonText(name, code));
  Profile::GetInstance()->SetCountry(name, code);
  Relayout();
}

void CountryPage::BindCountryButton(const layout::ConfigParser& parser) {
  country_ = static_cast<views::TextButton*>(parser.GetViewById("country"));
  country_->SetText(StoredCountryButtonText());
}

void CountryPage::OpenCountryPicker() {
  auto* navigation = dynamic_cast<layout::NavigationView*>(GetParent());
  if (!navigation) return;
  auto* picker = new CountriesView(this);
  if (!navigation->PushView(picker, true)) delete picker;
}

void CountryPage::Relayout() {
  Layout();
  SchedulePaint();
}

std::u16string LoginFormPage::prompt_text() const {
  return prompt_ ? prompt_->GetText() : std::u16string();
}

bool LoginFormPage::prompt_visible() const {
  return prompt_ && prompt_->IsVisible();
}

std::u16string LoginFormPage::number_text() const {
  return number_ ? number_->text() : std::u16string();
}

void LoginFormPage::ContentsChanged(views::Textfield* /*sender*/,
                                    const std::u16string& /*new_contents*/) {
  if (prompt_->IsVisible()) HidePrompt();
}

bool LoginFormPage::OnFocusGaining(views::Textfield* /*sender*/, HWND /*losing*/) {
  // Before the field moves the form for the keyboard.
  if (form_ && form_bounds_.IsEmpty()) form_bounds_ = form_->GetBounds();
  return false;
}

void LoginFormPage::OnFocusGained(views::Textfield* /*sender*/, HWND /*losing*/) {
  SIPINFO info = {};
  info.cbSize = sizeof(info);
  if (form_bounds_.IsEmpty() || !SipGetInfo(&info) || IsRectEmpty(&info.rcSipRect)) return;
  // The form ends where the keyboard begins, and scrolls within that.
  gfx::Point origin(form_bounds_.x(), form_bounds_.y());
  views::View::ConvertPointToScreen(form_->GetParent(), &origin);
  const int height = std::max(0, static_cast<int>(info.rcSipRect.top) - origin.y());
  if (height >= form_bounds_.height()) return;
  form_->SetBoundsRect(
      gfx::Rect(form_bounds_.x(), form_bounds_.y(), form_bounds_.width(), height));
  form_->ResetScroll();
  form_->Layout();
  // Scrolled just far enough for the login button's bottom to show.
  const int login_bottom = login_->y() + login_->height();
  form_->ScrollBy(std::min(std::max(login_bottom - height, 0), form_->GetMaxScrollOffset()));
  form_->Layout();
  SchedulePaint();
}

void LoginFormPage::OnFocusLost(views::Textfield* /*sender*/, HWND /*gaining*/) {
  if (form_bounds_.IsEmpty()) return;
  form_->SetBoundsRect(form_bounds_);
  form_bounds_ = gfx::Rect();
  form_->ResetScroll();
  form_->Layout();
  SchedulePaint();
}

void LoginFormPage::BindLoginForm(const layout::ConfigParser& parser) {
  form_ = static_cast<layout::DraggableView*>(parser.GetViewById("form"));
  login_ = parser.GetViewById("login");
  number_ = static_cast<views::Textfield*>(parser.GetViewById("number"));
  password_ = static_cast<views::Textfield*>(parser.GetViewById("password"));
  prompt_ = static_cast<views::Label*>(parser.GetViewById("prompt"));
  // The layout's "color" is not a label attribute; the prompt is red.
  prompt_->SetColor(kPromptColor);
  SetInputBoxBackgrounds(parser, {"number_view", "password_view"});
  StyleAccountField(number_, this);
  StyleAccountField(password_, this);
  BindCountryButton(parser);
}

bool LoginFormPage::CheckLoginForm() {
  if (number_->text().empty()) {
    ShowPrompt(u"您还没有输入手机号");
    return false;
  }
  if (password_->text().empty()) {
    ShowPrompt(u"您还没有输入密码");
    return false;
  }
  return true;
}

void LoginFormPage::ShowPrompt(const std::u16string& text) {
  prompt_->SetText(text);
  prompt_->SetVisible(true);
  Relayout();
}

void LoginFormPage::HidePrompt() {
  prompt_->SetVisible(false);
  Relayout();
}

}  // namespace shell
