// The pages with a country button (CountryPage) and the pages with the
// number-and-password login form (LoginFormPage): what they share of their
// fields, the country choice and the form's red prompt. While the soft
// keyboard is up, the login button shows above it, whether or not the
// prompt comes or goes meanwhile (page_kit::KeyboardFormPage). UI thread only.
#ifndef WUZO_SHELL_ACCOUNT_FORM_PAGE_H_
#define WUZO_SHELL_ACCOUNT_FORM_PAGE_H_

#include <string>

#include "base/gfx/rect.h"
#include "page_kit/account_page_util.h"
#include "shell/country_selection_listener.h"
#include "page_kit/keyboard_form.h"
#include "views/controls/textfield/textfield.h"
#include "views/view.h"

namespace layout {
class ConfigParser;
}

namespace views {
class Label;
class TextButton;
}

namespace shell {

class CountryPage : public page_kit::KeyboardFormPage, public CountrySelectionListener {
 public:
  std::u16string country_text() const;

  // CountrySelectionListener: the button shows and the settings keep the
  // choice.
  void OnCountrySelected(const std::u16string& name, const std::u16string& code) override;

 protected:
  // `contents` as for page_kit::KeyboardForm.
  explicit CountryPage(views::TextfieldController* contents = nullptr)
      : page_kit::KeyboardFormPage(contents) {}

  // Takes the button "country" of a parsed layout; it shows the stored
  // country.
  void BindCountryButton(const layout::ConfigParser& parser);
  // Opens the country picker over this page.
  void OpenCountryPicker();
  void Relayout();

  page_kit::PageLife life_;

 private:
  views::TextButton* country_ = nullptr;
};

class LoginFormPage : public CountryPage, public views::TextfieldController {
 public:
  std::u16string prompt_text() const;
  bool prompt_visible() const;
  std::u16string number_text() const;

  // views::TextfieldController: any change hides a visible prompt.
  void ContentsChanged(views::Textfield* sender, const std::u16string& new_contents) override;

 protected:
  LoginFormPage() : CountryPage(this) {}

  // Takes the fields "number", "password", "prompt" and "country", the
  // scrolling "form" that holds them and its "login" button of a parsed
  // layout and gives them their look.
  void BindLoginForm(const layout::ConfigParser& parser);
  // False, with the prompt telling what is missing, when the number or
  // the password is empty.
  bool CheckLoginForm();
  void ShowPrompt(const std::u16string& text);
  void HidePrompt();

  views::Textfield* number_ = nullptr;
  views::Textfield* password_ = nullptr;
  views::Label* prompt_ = nullptr;
};

}  // namespace shell

#endif  // WUZO_SHELL_ACCOUNT_FORM_PAGE_H_
