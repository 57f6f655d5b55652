/*
 * Each task's Request hands its stored fields to one LoginService call, or to the SMS reader, and
 * AccountTask::Run writes the result into the shared outcome. RunAccountTask shows the task behind
 * a TaskProgressView and copies that outcome out once the overlay's run ends.
 */
#include "page_kit/account_tasks.h"

#include "client/login_service.h"
#include "layout/task_progress_view.h"
#include "utils/device_services.h"

namespace page_kit {

bool LoginTask::Request(std::u16string* error) {
  return LoginService::GetInstance()->Login(number_, password_, error);
}

bool GuestAccountTask::Request(std::u16string* error) {
  return LoginService::GetInstance()->CreateGuestAccount(error);
}

bool BindMobileTask::Request(std::u16string* error) {
  return LoginService::GetInstance()->BindGuestMobile(mobile_, error);
}

bool VerifyMobileTask::Request(std::u16string* error) {
  return LoginService::GetInstance()->VerifyGuestMobile(mobile_, password_, error);
}

bool UpdatePersonalInfoTask::Request(std::u16string* error) {
  return LoginService::GetInstance()->UpdatePersonalInfo(full_name_, password_, error);
}

bool RequestVerifyCodeTask::Request(std::u16string* error) {
  return LoginService::GetInstance()->RequestVerifyCode(mobile_, error);
}

bool ReadSmsCodeTask::Request(std::u16string* code) {
  // Success is judged by whether a matching code came back, not by the reader's own result.
  utils::ReadVerifyCodeFromSms(request_time_, code, u"[0-9]{6}");
  return !code->empty();
}

bool ActivateAccountTask::Request(std::u16string* error) {
  return LoginService::GetInstance()->ActivateAccount(full_name_, verify_code_, mobile_, password_,
                                                     gender_, error);
}

bool RunAccountTask(views::View* page, AccountTask* task, TaskOutcome* outcome) {
  // Taken before the overlay gets the task, so the outcome stays reachable whatever the overlay
  // does with the task.
  const std::shared_ptr<TaskOutcome> shared = task->outcome();
  auto overlay = std::make_unique<layout::TaskProgressView>(task, page);
  // Not parent-owned, so the unique_ptr deletes the overlay when this function returns, on either
  // path.
  overlay->SetParentOwned(false);
  if (!overlay->Run()) return false;
  *outcome = *shared;
  return true;
}

}  // namespace page_kit
