// LoginView: the page the main page's login gate runs modally while nobody
// is logged in. It first offers "log in" and "try it now" (a guest
// account); logging in shows the form with country, mobile number and
// password. The modal run ends with 0 after a login and 3 after a new guest
// account; the requests run behind the loading overlay. UI thread only.
#ifndef WUZO_SHELL_LOGIN_VIEW_H_
#define WUZO_SHELL_LOGIN_VIEW_H_

#include <string>

#include "shell/account_form_page.h"
#include "views/controls/button/button.h"

namespace shell {

class LoginView : public LoginFormPage, public views::ButtonListener {
 public:
  // Results of the modal run.
  static constexpr int kLoggedIn = 0;
  static constexpr int kGuestAccount = 3;

  LoginView();
  ~LoginView() override;

  LoginView(const LoginView&) = delete;
  LoginView& operator=(const LoginView&) = delete;

  // views::ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void LogIn();
  void CreateGuestAccount();

  views::View* first_ = nullptr;
  views::View* second_ = nullptr;
};

}  // namespace shell

#endif  // WUZO_SHELL_LOGIN_VIEW_H_
