// LoginView: the page the main page's login gate runs modally while nobody
// is logged in. It first offers "log in" and "try it now" (a guest
// account); logging in shows the form with country, mobile number and
// password. The modal run ends with 0 after a login and 3 after a new guest
// account; the requests run behind the loading overlay. While the soft
// keyboard is up, the form ends at the keyboard's top and is scrolled so
// that its login button shows above it. UI thread only.
#ifndef WUZO_SHELL_LOGIN_VIEW_H_
#define WUZO_SHELL_LOGIN_VIEW_H_

#include <string>

#include "base/gfx/rect.h"
#include "shell/account_form_page.h"
#include "views/controls/button/button.h"

namespace layout {
class DraggableView;
}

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

  // views::TextfieldController: the form makes room for the keyboard while
  // a field has the focus.
  bool OnFocusGaining(views::Textfield* sender, HWND losing) override;
  void OnFocusGained(views::Textfield* sender, HWND losing) override;
  void OnFocusLost(views::Textfield* sender, HWND gaining) override;

 private:
  void LogIn();
  void CreateGuestAccount();

  views::View* first_ = nullptr;
  views::View* second_ = nullptr;
  layout::DraggableView* form_ = nullptr;
  views::View* login_ = nullptr;
  // The form's bounds before the keyboard came; empty while it is not up.
  gfx::Rect form_bounds_;
};

}  // namespace shell

#endif  // WUZO_SHELL_LOGIN_VIEW_H_
