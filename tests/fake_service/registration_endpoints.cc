/*
 * Serves the registration paths on a FakeService. Each handler reads the request body as a JSON
 * object, where a body that does not parse to an object counts as empty, checks the signer or a
 * pending secret, and answers with a Reply. Six-digit secrets sent by SMS wait in two maps keyed
 * by mobile until a second request uses them: guest_passwords_ from BindGuest to VerifyGuest, and
 * verify_codes_ from VerifyCode to Create. mutex_ guards those maps, the uid counter and the
 * observer. SMS sends, observer calls and service updates run outside the lock. Install must run
 * before any request, since NewAccount and the updates go through service_.
 */
#include "fake_service/registration_endpoints.h"

#include <random>
#include <utility>

namespace fake_service {

namespace {

// Gives empty text when the key is absent or not a string, so a number sent for "mobile" counts as
// missing; callers treat empty as missing.
std::string Text(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

nlohmann::json Body(const RecordedRequest& request) {
  // Parsing with exceptions off gives a discarded value on bad input, which is not an object and
  // becomes an empty one.
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  return body.is_object() ? body : nlohmann::json::object();
}

}  // namespace

RegistrationEndpoints::RegistrationEndpoints(int64_t first_uid, SmsSender sms)
    : sms_(std::move(sms)), next_uid_(first_uid) {}

void RegistrationEndpoints::SetAccountObserver(AccountObserver observer) {
  std::lock_guard<std::mutex> hold(mutex_);
  observer_ = std::move(observer);
}

// Keeps `service` for NewAccount and UpdateAccount. The guest, verify-code and create paths ignore
// the signer; the other three refuse a null signer.
void RegistrationEndpoints::Install(FakeService* service) {
  service_ = service;
  service->SetHandler("register/exp.json",
                      [this](const RecordedRequest&, const Account*) { return Guest(); });
  service->SetHandler("register/exp_create.json",
                      [this](const RecordedRequest& request, const Account* signer) {
                        return BindGuest(request, signer);
                      });
  service->SetHandler("register/exp_verify.json",
                      [this](const RecordedRequest& request, const Account* signer) {
                        return VerifyGuest(request, signer);
                      });
  service->SetHandler("user/personal.json",
                      [this](const RecordedRequest& request, const Account* signer) {
                        return Personal(request, signer);
                      });
  service->SetHandler("register/verifycode.json",
                      [this](const RecordedRequest& request, const Account*) {
                        return VerifyCode(request);
                      });
  service->SetHandler("register/create.json",
                      [this](const RecordedRequest& request, const Account*) {
                        return Create(request);
                      });
}

nlohmann::json RegistrationEndpoints::State() const {
  std::lock_guard<std::mutex> hold(mutex_);
  nlohmann::json guests = nlohmann::json::object();
  // A guest entry keeps its token so a restore can still tie the password to the guest; a verify
  // code has no token and is written as a bare string.
  for (const auto& [mobile, pending] : guest_passwords_)
    guests[mobile] = {{"token", pending.token}, {"password", pending.secret}};
  nlohmann::json codes = nlohmann::json::object();
  for (const auto& [mobile, pending] : verify_codes_) codes[mobile] = pending.secret;
  return {{"guest_passwords", std::move(guests)}, {"verify_codes", std::move(codes)}};
}

// The new maps are built in full before the lock is taken and replace the old ones only if every
// entry is well formed, so a bad state leaves the held one as it was. Absent keys default to empty
// objects, so {} clears both maps; next_uid_ is not restored.
bool RegistrationEndpoints::RestoreState(const nlohmann::json& state) {
  if (!state.is_object()) return false;
  const nlohmann::json guests = state.value("guest_passwords", nlohmann::json::object());
  const nlohmann::json codes = state.value("verify_codes", nlohmann::json::object());
  if (!guests.is_object() || !codes.is_object()) return false;
  // Points into `pending`, which lives as long as `guests` or `codes` in this function.
  const auto text = [](const nlohmann::json& pending, const char* key) {
    const auto it = pending.find(key);
    return it != pending.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  std::map<std::string, Pending> guest_passwords;
  for (auto it = guests.begin(); it != guests.end(); ++it) {
    const std::string* token = it->is_object() ? text(*it, "token") : nullptr;
    const std::string* password = it->is_object() ? text(*it, "password") : nullptr;
    if (!token || !password) return false;
    guest_passwords[it.key()] = {*token, *password};
  }
  std::map<std::string, Pending> verify_codes;
  for (auto it = codes.begin(); it != codes.end(); ++it) {
    if (!it->is_string()) return false;
    verify_codes[it.key()] = {std::string(), it->get<std::string>()};
  }
  std::lock_guard<std::mutex> hold(mutex_);
  guest_passwords_ = std::move(guest_passwords);
  verify_codes_ = std::move(verify_codes);
  return true;
}

std::string RegistrationEndpoints::MakeSecret() {
  // Each thread seeds its own generator, so no lock is needed; the range keeps exactly six digits.
  static thread_local std::mt19937 random{std::random_device{}()};
  return std::to_string(std::uniform_int_distribution<int>(100000, 999999)(random));
}

// The uid and a copy of the observer are taken under the lock, and the observer runs before
// AddAccount. For uid 7 the token is "token-7-" plus six digits, the token secret is "secret-"
// plus twelve digits, and qname is "queue-7".
Account RegistrationEndpoints::NewAccount(Account account) {
  AccountObserver observer;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    account.uid = next_uid_++;
    observer = observer_;
  }
  const std::string id = std::to_string(account.uid);
  account.token = "token-" + id + "-" + MakeSecret();
  account.token_secret = "secret-" + MakeSecret() + MakeSecret();
  account.qname = "queue-" + id;
  if (observer) observer(account);
  service_->AddAccount(account);
  return account;
}

// Guests get status "0" and the token pair that signs their later requests.
Reply RegistrationEndpoints::Guest() {
  Account guest;
  guest.name = "体验用户";
  guest.status = "0";
  const Account account = NewAccount(guest);
  return Reply::Json(200, {{"uid", account.uid},
                           {"name", account.name},
                           {"oauth_token", account.token},
                           {"oauth_token_secret", account.token_secret},
                           {"qname", account.qname}});
}

Reply RegistrationEndpoints::BindGuest(const RecordedRequest& request, const Account* signer) {
  const std::string mobile = Text(Body(request), "mobile");
  if (!signer || mobile.empty()) return Reply::Error("手机号不能为空");
  std::string password;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The same guest asking again for the same number gets the password it
    // was sent and has not used (its SMS may be read still); another guest
    // gets one of its own, which the earlier one no longer logs in with.
    Pending& pending = guest_passwords_[mobile];
    if (pending.token != signer->token || pending.secret.empty())
      pending = {signer->token, MakeSecret()};
    password = pending.secret;
  }
  // The SMS goes out on every request, even when the password is resent.
  sms_(mobile, "您的登录密码：" + password + "，请用本机号码和此密码登录");
  return Reply::Json(200, nlohmann::json::object());
}

Reply RegistrationEndpoints::VerifyGuest(const RecordedRequest& request, const Account* signer) {
  const nlohmann::json body = Body(request);
  const std::string mobile = Text(body, "mobile");
  const std::string password = Text(body, "password");
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = guest_passwords_.find(mobile);
    // Every failure gives the same error, and the null check on signer comes before its token is
    // read.
    if (!signer || it == guest_passwords_.end() || it->second.token != signer->token ||
        it->second.secret != password) {
      return Reply::Error("手机号或密码不正确");
    }
    // Erasing makes the password good for one use only.
    guest_passwords_.erase(it);
  }
  const std::string zone = Text(body, "zone_code");
  // A missing zone code defaults to "86". The reply uses signer's name, taken before this update.
  service_->UpdateAccount(signer->token, [&](Account* stored) {
    stored->mobile = mobile;
    stored->password = password;
    stored->zone_code = zone.empty() ? "86" : zone;
    stored->status = "1";  // the profile is still to complete
  });
  return Reply::Json(200, {{"uid", signer->uid}, {"user_status", 1}, {"name", signer->name}});
}

Reply RegistrationEndpoints::Personal(const RecordedRequest& request, const Account* signer) {
  const nlohmann::json body = Body(request);
  const std::string name = Text(body, "realname");
  const std::string password = Text(body, "password");
  if (!signer || name.empty() || password.empty()) return Reply::Error("姓名和密码不能为空");
  service_->UpdateAccount(signer->token, [&](Account* stored) {
    stored->name = name;
    stored->password = password;
    // Status "3" is also what Create gives a finished account.
    stored->status = "3";
  });
  return Reply::Json(200, {{"user_status", 3}});
}

Reply RegistrationEndpoints::VerifyCode(const RecordedRequest& request) {
  const std::string mobile = Text(Body(request), "mobile");
  if (mobile.empty()) return Reply::Error("手机号不能为空");
  const std::string code = MakeSecret();
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // A new code replaces any earlier one for the number, so only the latest SMS works.
    verify_codes_[mobile] = {std::string(), code};
  }
  sms_(mobile, "您的注册验证码：" + code);
  return Reply::Json(200, nlohmann::json::object());
}

Reply RegistrationEndpoints::Create(const RecordedRequest& request) {
  const nlohmann::json body = Body(request);
  const std::string mobile = Text(body, "mobile");
  const std::string name = Text(body, "realname");
  const std::string password = Text(body, "password");
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = verify_codes_.find(mobile);
    // The code is checked before the name and password, and the entry is erased only on success,
    // so a request missing those fields can be retried with the same code.
    if (it == verify_codes_.end() || it->second.secret != Text(body, "verifycode"))
      return Reply::Error("验证码不正确");
    if (name.empty() || password.empty()) return Reply::Error("姓名和密码不能为空");
    verify_codes_.erase(it);
  }
  Account account;
  account.mobile = mobile;
  account.password = password;
  account.name = name;
  account.status = "3";
  // The reply is empty: the new account's uid and tokens reach only the service and the observer.
  NewAccount(account);
  return Reply::Json(200, nlohmann::json::object());
}

}  // namespace fake_service
