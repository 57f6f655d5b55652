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

class RegisterMobileView : public views::View,
                           public views::ButtonListener,
                           public CountrySelectionListener {
 public:
  RegisterMobileView();
  ~RegisterMobileView() override;

  RegisterMobileView(const RegisterMobileView&) = delete;
  RegisterMobileView& operator=(const RegisterMobileView&) = delete;

  std::u16string country_text() const;

  // views::ButtonListener: "ok" binds, "country" picks, others leave.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // CountrySelectionListener:
  void OnCountrySelected(const std::u16string& name, const std::u16string& code) override;

 private:
  void Bind();

  views::Textfield* mobile_ = nullptr;
  views::TextButton* country_ = nullptr;
  PageLife life_;
};

class FirstRunLoginView : public views::View,
                          public views::ButtonListener,
                          public views::TextfieldController,
                          public CountrySelectionListener {
 public:
  FirstRunLoginView();
  ~FirstRunLoginView() override;

  FirstRunLoginView(const FirstRunLoginView&) = delete;
  FirstRunLoginView& operator=(const FirstRunLoginView&) = delete;

  std::u16string prompt_text() const;
  bool prompt_visible() const;
  std::u16string number_text() const;

  // views::ButtonListener: "login", "back", "country".
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // views::TextfieldController: any change hides the prompt.
  void ContentsChanged(views::Textfield* sender, const std::u16string& new_contents) override;
  // CountrySelectionListener:
  void OnCountrySelected(const std::u16string& name, const std::u16string& code) override;

 private:
  void LogIn();
  void ShowPrompt(const std::u16string& text);

  views::Textfield* number_ = nullptr;
  views::Textfield* password_ = nullptr;
  views::Label* prompt_ = nullptr;
  views::TextButton* country_ = nullptr;
  PageLife life_;
};

class CompleteProfileView : public views::View, public views::ButtonListener {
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
  PageLife life_;
};

// Runs a CompleteProfileView modally on the page stack that shows `page`.
void RunCompleteProfile(views::View* page);

}  // namespace shell

#endif  // WUZO_SHELL_ACCOUNT_UPGRADE_VIEWS_H_
