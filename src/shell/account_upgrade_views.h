// The pages that turn a guest account into a registered one and complete a
// user's profile:
//   RegisterMobileView   - binds a mobile number to the guest account; the
//                          service sends a password by SMS;
//   FirstRunLoginView    - logs in with that number and the SMS password;
//   CompleteProfileView  - a full name and a new password (run modally).
// Whoever opens RegisterMobileView first sets the registration-upgrade busy
// bit (LoginService::BUSY_ACCOUNT_REQUEST); the pages clear it when the
// upgrade ends or is abandoned. Requests run behind the loading overlay.
// UI thread only.
#ifndef WUZO_SHELL_ACCOUNT_UPGRADE_VIEWS_H_
#define WUZO_SHELL_ACCOUNT_UPGRADE_VIEWS_H_

#include "shell/account_form_page.h"
#include "page_kit/keyboard_form.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Textfield;
}

namespace shell {

class RegisterMobileView : public CountryPage, public views::ButtonListener {
 public:
  RegisterMobileView();
  ~RegisterMobileView() override;

  RegisterMobileView(const RegisterMobileView&) = delete;
  RegisterMobileView& operator=(const RegisterMobileView&) = delete;

  // views::ButtonListener: "ok" binds, "country" picks, others leave.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void Bind();

  views::Textfield* mobile_ = nullptr;
};

class FirstRunLoginView : public LoginFormPage, public views::ButtonListener {
 public:
  FirstRunLoginView();
  ~FirstRunLoginView() override;

  FirstRunLoginView(const FirstRunLoginView&) = delete;
  FirstRunLoginView& operator=(const FirstRunLoginView&) = delete;

  // views::ButtonListener: "login", "back", "country".
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void LogIn();
};

class CompleteProfileView : public page_kit::KeyboardFormPage, public views::ButtonListener {
 public:
  CompleteProfileView();
  ~CompleteProfileView() override;

  CompleteProfileView(const CompleteProfileView&) = delete;
  CompleteProfileView& operator=(const CompleteProfileView&) = delete;

  // views::ButtonListener: "ok" submits; "agreement" and others do nothing.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void Submit();

  views::Textfield* realname_ = nullptr;
  views::Textfield* password_ = nullptr;
  page_kit::PageLife life_;
};

// Runs a CompleteProfileView modally on the page stack that shows `page`.
void RunCompleteProfile(views::View* page);

}  // namespace shell

#endif  // WUZO_SHELL_ACCOUNT_UPGRADE_VIEWS_H_
