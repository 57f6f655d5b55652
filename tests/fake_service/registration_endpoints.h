// The service's registration for tests and the demo: guest accounts
// ("register/exp.json"), a guest bound to a mobile number whose password
// comes by SMS ("register/exp_create.json", "register/exp_verify.json"), the
// profile ("user/personal.json"), and a new account by an SMS verify code
// ("register/verifycode.json", "register/create.json"). The SMS go to a
// sender the owner gives (the demo: the phone's SMS inbox).
//
// What was sent by SMS and not used yet is what a registration under way
// needs between the user's two steps; State() and RestoreState() carry it
// over a restart of the service. A guest that asks again for a number it
// was sent a password for and has not used is sent that password again.
//
// Thread safe: the handlers run on the service's threads.
#ifndef FAKE_SERVICE_REGISTRATION_ENDPOINTS_H_
#define FAKE_SERVICE_REGISTRATION_ENDPOINTS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "fake_service/fake_service.h"

namespace fake_service {

class RegistrationEndpoints {
 public:
  using SmsSender = std::function<void(const std::string& mobile, const std::string& text)>;
  // Told every account made here, before the request that made it is
  // answered (the demo gives it to the broker).
  using AccountObserver = std::function<void(const Account& account)>;

  // New accounts get uids from `first_uid` on.
  RegistrationEndpoints(int64_t first_uid, SmsSender sms);
  RegistrationEndpoints(const RegistrationEndpoints&) = delete;
  RegistrationEndpoints& operator=(const RegistrationEndpoints&) = delete;

  void SetAccountObserver(AccountObserver observer);

  // Installs the paths on `service`, which this object must outlive.
  void Install(FakeService* service);

  // The passwords and verify codes sent and not used yet, by mobile number:
  // {"guest_passwords": {"<mobile>": {"token": .., "password": ..}},
  //  "verify_codes": {"<mobile>": ..}}; and that state put back, replacing
  // what is held. RestoreState takes nothing and returns false when `state`
  // is not of that shape.
  nlohmann::json State() const;
  bool RestoreState(const nlohmann::json& state);

 private:
  struct Pending {
    std::string token;  // the guest's, for a bound mobile
    std::string secret;  // password or verify code sent by SMS
  };

  Reply Guest();
  Reply BindGuest(const RecordedRequest& request, const Account* signer);
  Reply VerifyGuest(const RecordedRequest& request, const Account* signer);
  Reply Personal(const RecordedRequest& request, const Account* signer);
  Reply VerifyCode(const RecordedRequest& request);
  Reply Create(const RecordedRequest& request);
  // Six random digits.
  std::string MakeSecret();
  // Gives `account` a uid, tokens and a queue, and adds it to the service.
  Account NewAccount(Account account);

  const SmsSender sms_;
  FakeService* service_ = nullptr;
  mutable std::mutex mutex_;
  AccountObserver observer_;
  int64_t next_uid_;
  // By mobile: what was sent there and not used yet.
  std::map<std::string, Pending> guest_passwords_;
  std::map<std::string, Pending> verify_codes_;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_REGISTRATION_ENDPOINTS_H_
