// LoginView: the page the main page's login gate runs modally while nobody
// is logged in. It first offers "log in" and "try it now" (a guest
// account); logging in shows the form with country, mobile number and
// password. The modal run ends with 0 after a login and 3 after a new guest
// account; the requests run behind the loading overlay. UI thread only.
#ifndef WUZO_SHELL_LOGIN_VIEW_H_
#define WUZO_SHELL_LOGIN_VIEW_H_

#include <string>

#include "shell/account_page_util.h"
#include "shell/country_selection_listener.h"
#include "views/controls/button/button.h"
#include "views/controls/textfield/textfield.h"
#include "views/view.h"

namespace views {
class Label;
class TextButton;
}

namespace shell {

class LoginView : public views::View,
                  public views::ButtonListener,
                  public views::TextfieldController,
                  public CountrySelectionListener {
 public:
  // Results of the modal run.
  static constexpr int kLoggedIn = 0;
  static constexpr int kGuestAccount = 3;

  LoginView();
  ~LoginView() override;

  LoginView(const LoginView&) = delete;
  LoginView& operator=(const LoginView&) = delete;

  // For tests: the prompt's text and whether it shows, the country button.
  std::u16string prompt_text() const;
  bool prompt_visible() const;
  std::u16string country_text() const;

  // views::ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // views::TextfieldController: any change hides the prompt.
  void ContentsChanged(views::Textfield* sender, const std::u16string& new_contents) override;
  // CountrySelectionListener:
  void OnCountrySelected(const std::u16string& name, const std::u16string& code) override;

 private:
  void ShowPrompt(const std::u16string& text);
  void Relayout();
  void LogIn();
  void CreateGuestAccount();

  views::Textfield* number_ = nullptr;
  views::Textfield* password_ = nullptr;
  views::Label* prompt_ = nullptr;
  views::View* first_ = nullptr;
  views::View* second_ = nullptr;
  views::TextButton* country_ = nullptr;
  PageLife life_;
};

}  // namespace shell

#endif  // WUZO_SHELL_LOGIN_VIEW_H_
