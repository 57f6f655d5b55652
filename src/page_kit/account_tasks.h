// The account requests of the login, registration and upgrade pages as tasks
// for the loading overlay (layout/task_progress_view.h), and the one way the
// pages run them.
//
// A task's outcome lives in a shared record, not in the page: the page may
// be gone by the time the worker ends, and the worker then writes only into
// the record. The requests run on the worker thread and touch no views.
#ifndef WUZO_PAGE_KIT_ACCOUNT_TASKS_H_
#define WUZO_PAGE_KIT_ACCOUNT_TASKS_H_

#include <memory>
#include <string>

#include "base/task.h"
#include "base/time.h"

namespace views {
class View;
}

namespace page_kit {

// What a task left: its success byte and its error text (for the SMS
// reader, the code it found).
struct TaskOutcome {
  bool ok = false;
  std::u16string text;
};

class AccountTask : public base::Task {
 public:
  AccountTask() : outcome_(std::make_shared<TaskOutcome>()) {}
  std::shared_ptr<TaskOutcome> outcome() const { return outcome_; }
  void Run() override { outcome_->ok = Request(&outcome_->text); }

 protected:
  // The request; true on success, `text` as the request leaves it.
  virtual bool Request(std::u16string* text) = 0;

 private:
  const std::shared_ptr<TaskOutcome> outcome_;
};

class LoginTask : public AccountTask {
 public:
  LoginTask(const std::u16string& number, const std::u16string& password)
      : number_(number), password_(password) {}

 protected:
  bool Request(std::u16string* error) override;

 private:
  const std::u16string number_, password_;
};

class GuestAccountTask : public AccountTask {
 protected:
  bool Request(std::u16string* error) override;
};

class BindMobileTask : public AccountTask {
 public:
  explicit BindMobileTask(const std::u16string& mobile) : mobile_(mobile) {}

 protected:
  bool Request(std::u16string* error) override;

 private:
  const std::u16string mobile_;
};

class VerifyMobileTask : public AccountTask {
 public:
  VerifyMobileTask(const std::u16string& mobile, const std::u16string& password)
      : mobile_(mobile), password_(password) {}

 protected:
  bool Request(std::u16string* error) override;

 private:
  const std::u16string mobile_, password_;
};

class UpdatePersonalInfoTask : public AccountTask {
 public:
  UpdatePersonalInfoTask(const std::u16string& full_name, const std::u16string& password)
      : full_name_(full_name), password_(password) {}

 protected:
  bool Request(std::u16string* error) override;

 private:
  const std::u16string full_name_, password_;
};

class RequestVerifyCodeTask : public AccountTask {
 public:
  explicit RequestVerifyCodeTask(const std::u16string& mobile) : mobile_(mobile) {}

 protected:
  bool Request(std::u16string* error) override;

 private:
  const std::u16string mobile_;
};

// Waits for the verification SMS delivered since `request_time`; succeeds
// with the six-digit code as the outcome's text.
class ReadSmsCodeTask : public AccountTask {
 public:
  explicit ReadSmsCodeTask(const base::Time& request_time) : request_time_(request_time) {}

 protected:
  bool Request(std::u16string* code) override;

 private:
  const base::Time request_time_;
};

class ActivateAccountTask : public AccountTask {
 public:
  ActivateAccountTask(const std::u16string& mobile, const std::u16string& verify_code,
                      const std::u16string& full_name, const std::u16string& password,
                      int gender)
      : mobile_(mobile),
        verify_code_(verify_code),
        full_name_(full_name),
        password_(password),
        gender_(gender) {}

 protected:
  bool Request(std::u16string* error) override;

 private:
  const std::u16string mobile_, verify_code_, full_name_, password_;
  const int gender_;
};

// Runs `task` (taken) behind the loading overlay of the page stack that
// shows `page` and waits in a nested run until it has ended. Returns false
// when the overlay could not start it (no page stack, no idle loop, no
// thread); `*outcome` is then untouched.
bool RunAccountTask(views::View* page, AccountTask* task, TaskOutcome* outcome);

}  // namespace page_kit

#endif  // WUZO_PAGE_KIT_ACCOUNT_TASKS_H_
