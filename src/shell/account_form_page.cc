/*
 * Holds what the account pages share. CountryPage binds a country button from a parsed layout,
 * keeps the button and the stored setting in step when a country is picked, and lays the page out
 * again after text changes. LoginFormPage adds the number, password and prompt fields. A subclass
 * parses its layout and then calls BindLoginForm or BindCountryButton before anything else,
 * because the methods other than the accessors dereference the bound pointers.
 */
#include "shell/account_form_page.h"

#include "client/profile.h"
#include "layout/config_parser.h"
#include "layout/navigation_view.h"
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

// The button text may change width, so the page is laid out again after the profile stores the
// choice.
void CountryPage::OnCountrySelected(const std::u16string& name, const std::u16string& code) {
  country_->SetText(page_kit::CountryButtonText(name, code));
  Profile::GetInstance()->SetCountry(name, code);
  Relayout();
}

void CountryPage::BindCountryButton(const layout::ConfigParser& parser) {
  country_ = static_cast<views::TextButton*>(parser.GetViewById("country"));
  country_->SetText(page_kit::StoredCountryButtonText());
}

void CountryPage::OpenCountryPicker() {
  // The picker opens only when this page sits directly in a navigation view; otherwise nothing
  // happens.
  auto* navigation = dynamic_cast<layout::NavigationView*>(GetParent());
  if (!navigation) return;
  auto* picker = new CountriesView(this);
  // A refused push leaves the picker unowned, so it is deleted here.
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
  // prompt_ must be bound. The check avoids a relayout on each keystroke while no prompt is
  // showing.
  if (prompt_->IsVisible()) HidePrompt();
}

void LoginFormPage::BindLoginForm(const layout::ConfigParser& parser) {
  number_ = static_cast<views::Textfield*>(parser.GetViewById("number"));
  password_ = static_cast<views::Textfield*>(parser.GetViewById("password"));
  prompt_ = static_cast<views::Label*>(parser.GetViewById("prompt"));
  // The layout's "color" is not a label attribute; the prompt is red.
  prompt_->SetColor(kPromptColor);
  page_kit::SetInputBoxBackgrounds(parser, {"number_view", "password_view"});
  page_kit::StyleAccountField(number_, nullptr);
  page_kit::StyleAccountField(password_, nullptr);
  views::View* form = parser.GetViewById("form");
  keyboard_form()->Add(number_, parser.GetViewById("login"), form);
  keyboard_form()->Add(password_, parser.GetViewById("login"), form);
  BindCountryButton(parser);
}

// The number is checked first, so with both fields empty only the missing-number prompt shows.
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
  // Showing or hiding the prompt moves the login button below it, which is why the page is laid
  // out again.
  Relayout();
}

void LoginFormPage::HidePrompt() {
  prompt_->SetVisible(false);
  Relayout();
}

}  // namespace shell
