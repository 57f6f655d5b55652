// Registration of a new account by mobile number:
//   RegisterWuzoView - run modally: step one requests a verification code by
//                      SMS, the program reads the code from the inbox itself
//                      and shows step two (name, password, gender), which
//                      activates the account;
//   VerifyCodeView   - pushed while the service waits for a code: the user
//                      types the code the SMS brought and activates.
// Requests and the SMS wait run behind the loading overlay. UI thread only.
#ifndef WUZO_SHELL_REGISTER_WUZO_VIEW_H_
#define WUZO_SHELL_REGISTER_WUZO_VIEW_H_

#include <string>

#include "page_kit/account_page_util.h"
#include "page_kit/keyboard_form.h"
#include "views/controls/button/button.h"
#include "views/view.h"

namespace views {
class Label;
class Textfield;
}

namespace shell {

// The gender label's texts and the values sent for them.
class GenderChoice {
 public:
  explicit GenderChoice(views::Label* label) : label_(label) {}
  // "男" <-> "女".
  void Toggle();
  // 1 while the label reads "男", 2 otherwise.
  int value() const;

 private:
  views::Label* label_;
};

class RegisterWuzoView : public page_kit::KeyboardFormPage, public views::ButtonListener {
 public:
  RegisterWuzoView();
  ~RegisterWuzoView() override;

  RegisterWuzoView(const RegisterWuzoView&) = delete;
  RegisterWuzoView& operator=(const RegisterWuzoView&) = delete;

  bool in_step_two() const;
  std::u16string number_display() const;
  int gender() const { return gender_.value(); }

  // views::ButtonListener: "register", "ok", "recheck", "gender_change",
  // "cancel" and "cancel_2".
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void RequestCode();
  void Activate();
  void ShowStep(bool two);

  views::Textfield* number_ = nullptr;
  views::Textfield* realname_ = nullptr;
  views::Textfield* password_ = nullptr;
  views::Label* gender_label_ = nullptr;
  views::View* step_one_ = nullptr;
  views::View* step_two_ = nullptr;
  views::Label* number_display_ = nullptr;
  GenderChoice gender_{nullptr};
  std::u16string verify_code_;
  page_kit::PageLife life_;
};

class VerifyCodeView : public page_kit::KeyboardFormPage, public views::ButtonListener {
 public:
  VerifyCodeView();
  ~VerifyCodeView() override;

  VerifyCodeView(const VerifyCodeView&) = delete;
  VerifyCodeView& operator=(const VerifyCodeView&) = delete;

  std::u16string number_text() const;
  int gender() const { return gender_.value(); }

  // views::ButtonListener: "ok", "cancel", "recheck", "gender_change".
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

 private:
  void Activate();

  std::u16string mobile_;
  views::Label* number_ = nullptr;
  views::Label* gender_label_ = nullptr;
  views::Textfield* verify_code_ = nullptr;
  views::Textfield* realname_ = nullptr;
  views::Textfield* password_ = nullptr;
  GenderChoice gender_{nullptr};
  page_kit::PageLife life_;
};

}  // namespace shell

#endif  // WUZO_SHELL_REGISTER_WUZO_VIEW_H_
