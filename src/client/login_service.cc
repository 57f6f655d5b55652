/*
 * Keeps this client's signed-in identity (user id, token pair, queue name, names, login state)
 * under one mutex, mirrors it to the profile with Save and Load, and sends the account requests as
 * JSON posts. A login runs SendLoginRequest, then TakeAccount, which may wipe the previous account
 * through ResetAccount, then CompleteLogin. CompleteLogin runs the login hooks, puts the previous
 * identity back when one refuses, and otherwise saves and posts the state to the UI thread.
 * Registration marks a pending SMS code in memory and in the profile until ActivateAccount gets a
 * 200 or 400. Busy bits live in a separate process-wide mask.
 */
#include "client/login_service.h"

#include <utility>

#include "base/json/json_writer.h"
#include "base/logging.h"
#include "base/singleton.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/account_hooks.h"
#include "client/account_reply.h"
#include "client/profile.h"
#include "http/async_http.h"
#include "http/oauth.h"
#include "http/oauth_http.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/kernel/thread.h"

namespace {

// The request and registration calls report transport failures with it.
const char16_t kNetworkFailedText[] = u"网络链接失败";
// Login is refused while a registration waits for its SMS verify code.
const char16_t kWaitingVerifyCodeText[] = u"请先输入短信验证码完成注册";
// A 200 reply that lacks what a login needs.
const char16_t kIncompleteReplyText[] = u"服务器返回的登录信息不完整";

// Sent as client_id in login and mobile binding, and as source in guest and registration requests.
const int kClientId = 3;

std::mutex& BusyLock() {
  // Allocated once and never deleted, so the lock still exists during static destruction.
  static std::mutex* lock = new std::mutex;
  return *lock;
}
// One mask for the whole process, guarded by BusyLock rather than by the service's lock_.
uint32_t g_busy_flags = 0;

std::u16string ZoneCode() {
  std::u16string zone = Profile::GetInstance()->GetCountryNum();
  return zone.empty() ? u"86" : zone;
}

// Posts `body` (compact JSON) to the REST `path`, signed or not. True when
// the transfer completed; `reply` then holds the body when it is a JSON
// object.
bool PostJson(const char16_t* path, const DictionaryValue& body, bool sign, int* status,
              std::unique_ptr<DictionaryValue>* reply) {
  std::string json;
  JSONWriter::Write(&body, false, &json);
  // status is zeroed first, so a failed transfer still leaves a defined value for the caller's
  // log.
  std::string response;
  *status = 0;
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(path), nullptr);
  bool transferred = sign ? http.PostSigned(json, &response, status)
                          : http.PostWithRetry(json, &response, status);
  // After a completed transfer, a body that is not a JSON object leaves `reply` null while the
  // call still returns true; Succeeded then fails.
  if (!transferred) return false;
  *reply = ReadReplyObject(response);
  return true;
}

// A 200 object is success; a 400 object gives its "error" text.
bool Succeeded(int status, const DictionaryValue* reply, std::u16string* error) {
  // With no object, the error text stays as the caller cleared it. A 400 fills it from "error"
  // when present, and any other status, such as 500, fails with the text untouched.
  if (!reply) return false;
  if (status == 400) reply->GetWideString(u"error", error);
  return status == 200;
}

void ReadInt(const DictionaryValue& reply, const char16_t* key, int* out) {
  int64_t value;
  // A missing or unreadable key leaves *out as it was, so callers keep the earlier value.
  if (ReadReplyInt64(reply, key, &value)) *out = static_cast<int>(value);
}

}  // namespace

LoginService* LoginService::GetInstance() {
  return base::Singleton<LoginService>::get();
}

// The constructing thread becomes the target of every state message. Load runs after ui_thread_id_
// is set because it may post LOGIN_RESTORED, and the pending verify code is read back from the
// profile, where SetWaitingVerifyCode stored it.
LoginService::LoginService() : ui_thread_id_(GetCurrentThreadId()) {
  OAuthHttp::SetTokenSource(&LoginService::CurrentToken);
  Load();
  Profile* profile = Profile::GetInstance();
  if (profile->GetBool(profile_key::IS_WAITING_VERIFY_CODE)) {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_verify_code_ = true;
    phone_number_ = profile->GetString(profile_key::PHONE_NUMBER);
  }
}

LoginService::~LoginService() {
  // Cleared so OAuthHttp stops asking a destroyed service for its token.
  OAuthHttp::SetTokenSource(nullptr);
}

std::shared_ptr<const OAuthToken> LoginService::CurrentToken() {
  // A plain function pointer for OAuthHttp, so it reaches the service through the singleton.
  return GetInstance()->GetOAuthToken();
}

LoginService::Identity LoginService::Snapshot() const {
  // Copies under the lock so Save and Load can work on the profile without holding lock_.
  std::lock_guard<std::mutex> hold(lock_);
  return identity_;
}

void LoginService::Restore(const Identity& identity) {
  std::lock_guard<std::mutex> hold(lock_);
  identity_ = identity;
}

void LoginService::PostToUiThread(UINT message, WPARAM wparam) const {
  PostThreadMessageW(ui_thread_id_, message, wparam, 0);
}

bool LoginService::Logout() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Already logged out: nothing is posted or saved.
    if (identity_.login_state == LOGOUT) return true;
    identity_.login_state = LOGOUT;
    identity_.auto_login = false;
    identity_.avatar_url.clear();
    // A new empty token rather than a reset pointer, so holders of the old shared_ptr keep the old
    // pair. user_name and user_status are kept.
    identity_.token = std::make_shared<OAuthToken>();
    identity_.queue_name.clear();
    identity_.user_id = 0;
    identity_.real_name.clear();
  }
  // The lock is released first because Save takes it again through Snapshot, and std::mutex is not
  // recursive.
  PostToUiThread(kMsgLoginStateChanged, LOGOUT);
  Save();
  return true;
}

void LoginService::Save() {
  Identity identity = Snapshot();
  Profile* profile = Profile::GetInstance();
  profile->SetInt(profile_key::WUZO_AUTOLOGIN, identity.auto_login ? 1 : 0);
  profile->SetInt64(profile_key::WUZO_USERID, identity.user_id);
  profile->SetString(profile_key::WUZO_USERNAME, identity.user_name);
  profile->SetString(profile_key::WUZO_REALNAME, identity.real_name);
  profile->SetString(profile_key::WUZO_AVATAR_URL, identity.avatar_url);
  if (!profile->SetProtectedString(profile_key::WUZO_TOKEN,
                                   UTF8ToWide(identity.token->token)) ||
      !profile->SetProtectedString(profile_key::WUZO_TOKEN_SECRET,
                                   UTF8ToWide(identity.token->secret))) {
    // Never leave an older account's token behind to be restored later.
    profile->SetString(profile_key::WUZO_TOKEN, u"");
    profile->SetString(profile_key::WUZO_TOKEN_SECRET, u"");
    LOG(ERROR) << "The login token could not be stored protected";
  }
  profile->SetString(profile_key::WUZO_QUEUE_NAME, identity.queue_name);
  profile->SetInt64(profile_key::WUZO_USER_STATUS, identity.user_status);
}

void LoginService::Load() {
  Profile* profile = Profile::GetInstance();
  // Starting from the current identity means fields not read here keep their values. login_state
  // changes only on a restore, and without auto_login the avatar, token and queue name are not
  // read.
  Identity identity = Snapshot();
  identity.user_id = profile->GetInt64(profile_key::WUZO_USERID);
  identity.user_name = profile->GetString(profile_key::WUZO_USERNAME);
  identity.real_name = profile->GetString(profile_key::WUZO_REALNAME);
  identity.auto_login = profile->GetBool(profile_key::WUZO_AUTOLOGIN);
  identity.user_status = static_cast<int>(profile->GetInt64(profile_key::WUZO_USER_STATUS));
  bool restored = false;
  if (identity.auto_login) {
    identity.avatar_url = profile->GetString(profile_key::WUZO_AVATAR_URL);
    auto token = std::make_shared<OAuthToken>();
    token->token = WideToUTF8(profile->GetProtectedString(profile_key::WUZO_TOKEN));
    token->secret = WideToUTF8(profile->GetProtectedString(profile_key::WUZO_TOKEN_SECRET));
    identity.token = token;
    identity.queue_name = profile->GetString(profile_key::WUZO_QUEUE_NAME);
    // Without a readable token nothing could be signed: stay logged out.
    restored = !token->token.empty() && !token->secret.empty();
    if (restored)
      identity.login_state = LOGIN_RESTORED;
    else
      LOG(WARNING) << "The saved login has no readable token and is not restored";
  }
  Restore(identity);
  // Posted only after Restore, so the UI thread finds the restored identity when it asks.
  if (restored) PostToUiThread(kMsgLoginStateChanged, LOGIN_RESTORED);
}

void LoginService::SetRealName(const std::u16string& name) {
  Profile::GetInstance()->SetString(profile_key::WUZO_REALNAME, name);
  {
    std::lock_guard<std::mutex> hold(lock_);
    identity_.real_name = name;
  }
  Save();
}

std::u16string LoginService::GetRealName() const {
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.real_name;
}

uint32_t LoginService::SetStateFlag(uint32_t bits, bool on) {
  // Returns the mask after the change. With 0b01 set, setting 0b10 gives 0b11, and clearing 0b01
  // then gives 0b10.
  std::lock_guard<std::mutex> hold(BusyLock());
  if (on)
    g_busy_flags |= bits;
  else
    g_busy_flags &= ~bits;
  return g_busy_flags;
}

uint32_t LoginService::GetStateFlags() const {
  std::lock_guard<std::mutex> hold(BusyLock());
  return g_busy_flags;
}

bool LoginService::IsIdle() const {
  return GetStateFlags() == 0;
}

std::shared_ptr<const OAuthToken> LoginService::GetOAuthToken() const {
  std::lock_guard<std::mutex> hold(lock_);
  // A shared pointer to a const token, so a caller keeps a matching token and secret even if a
  // login swaps the pair meanwhile.
  return identity_.token;
}

int LoginService::login_state() const {
  // Each accessor copies its field under lock_, so the value cannot change under the caller.
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.login_state;
}

int64_t LoginService::user_id() const {
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.user_id;
}

std::u16string LoginService::user_name() const {
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.user_name;
}

std::u16string LoginService::avatar_url() const {
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.avatar_url;
}

std::u16string LoginService::queue_name() const {
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.queue_name;
}

int LoginService::user_status() const {
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.user_status;
}

bool LoginService::auto_login() const {
  std::lock_guard<std::mutex> hold(lock_);
  return identity_.auto_login;
}

bool LoginService::waiting_verify_code() const {
  std::lock_guard<std::mutex> hold(lock_);
  return waiting_verify_code_;
}

std::u16string LoginService::phone_number() const {
  std::lock_guard<std::mutex> hold(lock_);
  return phone_number_;
}

bool LoginService::Login(const std::u16string& mobile, const std::u16string& password,
                         std::u16string* error) {
  error->clear();
  {
    std::lock_guard<std::mutex> hold(lock_);
    // LOGIN_ONLINE returns true with no request and `error` empty; a restored login still sends
    // one.
    if (identity_.login_state == LOGIN_ONLINE) return true;
    if (waiting_verify_code_) {
      *error = kWaitingVerifyCodeText;
      return false;
    }
  }
  Identity previous;
  if (!SendLoginRequest(mobile, password, error, &previous)) return false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The state turns online only after the request succeeds, and CompleteLogin may still take it
    // back.
    identity_.login_state = LOGIN_ONLINE;
    identity_.auto_login = true;
    identity_.user_name = mobile;
  }
  return CompleteLogin(previous);
}

bool LoginService::RequestLogin(const std::u16string& mobile, const std::u16string& password,
                                std::u16string* error) {
  // Sends the request and takes the account into memory, but leaves login_state as it is, runs no
  // login hooks and saves nothing; `previous` is thrown away.
  Identity previous;
  return SendLoginRequest(mobile, password, error, &previous);
}

bool LoginService::SendLoginRequest(const std::u16string& mobile,
                                    const std::u16string& password, std::u16string* error,
                                    Identity* previous) {
  DictionaryValue body;
  body.SetWideString(u"zone_code", ZoneCode());
  body.SetWideString(u"mobile", mobile);
  body.SetWideString(u"password", password);
  body.SetInteger(u"client_id", kClientId);
  body.SetWideString(u"device_id", Profile::GetInstance()->GetDeviceId());
  int status;
  std::unique_ptr<DictionaryValue> reply;
  if (!PostJson(u"user/login.json", body, false, &status, &reply) ||
      !Succeeded(status, reply.get(), error)) {
    return false;
  }
  AccountReply account;
  if (!ReadAccountReply(*reply, &account)) {
    *error = kIncompleteReplyText;
    return false;
  }
  // A mobile other than the stored user name wipes the previous account before the new one is
  // taken; the same mobile keeps the local data.
  TakeAccount(account, mobile != user_name(), previous);
  std::lock_guard<std::mutex> hold(lock_);
  // Keys missing from the reply leave these fields at their current values, which are cleared ones
  // after a reset.
  reply->GetWideString(u"name", &identity_.real_name);
  reply->GetWideString(u"avatar", &identity_.avatar_url);
  ReadInt(*reply, u"status", &identity_.user_status);
  return true;
}

void LoginService::TakeAccount(const AccountReply& account, bool reset, Identity* previous) {
  // The reset runs before lock_ is taken, because ResetAccount locks it itself and runs the reset
  // hooks.
  if (reset) ResetAccount();
  auto token = std::make_shared<OAuthToken>();
  token->token = account.token;
  token->secret = account.secret;
  // `previous` is captured after any reset and before the new id and token, so a refused login
  // returns to this state.
  std::lock_guard<std::mutex> hold(lock_);
  *previous = identity_;
  identity_.user_id = account.uid;
  identity_.token = token;
  identity_.queue_name = account.queue_name;
}

bool LoginService::CompleteLogin(const Identity& previous) {
  // On refusal only memory is rolled back. Nothing of the new login has been saved, though a reset
  // done by TakeAccount stays saved.
  if (!AccountHooks::RunLoginHooks()) {
    Restore(previous);
    return false;
  }
  Save();
  // Posts the current state, which is LOGIN_ONLINE for the callers in this file.
  PostToUiThread(kMsgLoginStateChanged, login_state());
  return true;
}

bool LoginService::CreateGuestAccount(std::u16string* error) {
  error->clear();
  DictionaryValue body;
  body.SetWideString(u"device_id", Profile::GetInstance()->GetDeviceId());
  body.SetInteger(u"source", kClientId);
  int status;
  std::unique_ptr<DictionaryValue> reply;
  if (!PostJson(u"register/exp.json", body, false, &status, &reply) ||
      !Succeeded(status, reply.get(), error)) {
    return false;
  }
  AccountReply account;
  if (!ReadAccountReply(*reply, &account)) {
    *error = kIncompleteReplyText;
    return false;
  }
  // Read before the reset, which saves a status.
  bool status_stored =
      !Profile::GetInstance()->GetString(profile_key::WUZO_USER_STATUS).empty();
  Identity previous;
  // A guest account always wipes what the previous account left.
  TakeAccount(account, true, &previous);
  {
    std::lock_guard<std::mutex> hold(lock_);
    reply->GetWideString(u"name", &identity_.real_name);
    identity_.login_state = LOGIN_ONLINE;
    identity_.auto_login = true;
    // Example: no stored status, or a status of 3, becomes 0, while a stored 1 is kept, since
    // neither the reset nor the guest reply sets it.
    if (!status_stored || identity_.user_status == 3) identity_.user_status = 0;
  }
  return CompleteLogin(previous);
}

bool LoginService::BindGuestMobile(const std::u16string& mobile, std::u16string* error) {
  error->clear();
  DictionaryValue body;
  body.SetWideString(u"mobile", mobile);
  body.SetWideString(u"zone_code", ZoneCode());
  body.SetInteger(u"client_id", kClientId);
  body.SetWideString(u"device_id", Profile::GetInstance()->GetDeviceId());
  body.SetInteger64(u"uid", user_id());
  int status;
  std::unique_ptr<DictionaryValue> reply;
  if (!PostJson(u"register/exp_create.json", body, true, &status, &reply) ||
      !Succeeded(status, reply.get(), error)) {
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Success changes only the user name; the rest of the reply is not read.
    identity_.user_name = mobile;
  }
  Save();
  PostToUiThread(kMsgLoginStateChanged, login_state());
  return true;
}

bool LoginService::VerifyGuestMobile(const std::u16string& mobile,
                                     const std::u16string& password, std::u16string* error) {
  error->clear();
  DictionaryValue body;
  body.SetWideString(u"zone_code", ZoneCode());
  body.SetWideString(u"mobile", mobile);
  body.SetWideString(u"password", password);
  int status;
  std::unique_ptr<DictionaryValue> reply;
  if (!PostJson(u"register/exp_verify.json", body, true, &status, &reply) ||
      !Succeeded(status, reply.get(), error)) {
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Each value comes from the reply when present and otherwise keeps its current value.
    ReadReplyInt64(*reply, u"uid", &identity_.user_id);
    ReadInt(*reply, u"user_status", &identity_.user_status);
    reply->GetWideString(u"name", &identity_.real_name);
    identity_.user_name = mobile;
  }
  Save();
  PostToUiThread(kMsgLoginStateChanged, login_state());
  return true;
}

bool LoginService::UpdatePersonalInfo(const std::u16string& full_name,
                                      const std::u16string& password, std::u16string* error) {
  error->clear();
  DictionaryValue body;
  body.SetWideString(u"realname", full_name);
  body.SetWideString(u"password", password);
  int status;
  std::unique_ptr<DictionaryValue> reply;
  if (!PostJson(u"user/personal.json", body, true, &status, &reply) ||
      !Succeeded(status, reply.get(), error)) {
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    ReadInt(*reply, u"user_status", &identity_.user_status);
    // The name kept is the one sent, not one from the reply.
    identity_.real_name = full_name;
  }
  Save();
  PostToUiThread(kMsgLoginStateChanged, login_state());
  return true;
}

bool LoginService::RequestVerifyCode(const std::u16string& mobile, std::u16string* error) {
  error->clear();
  DictionaryValue body;
  body.SetWideString(u"mobile", mobile);
  int status;
  std::unique_ptr<DictionaryValue> reply;
  // On transport failure the platform's last error and the status are logged; status stays 0
  // unless the transfer set one.
  if (!PostJson(u"register/verifycode.json", body, true, &status, &reply)) {
    *error = kNetworkFailedText;
    LOG_WIN32_ERROR(INFO, GetLastError()) << "Register failed with status_code " << status;
    return false;
  }
  if (!Succeeded(status, reply.get(), error)) return false;
  Profile* profile = Profile::GetInstance();
  // The number is stored before the waiting flag, so a restart that sees the flag also finds the
  // number the constructor reads.
  profile->SetString(profile_key::PHONE_NUMBER, mobile);
  profile->SetString(profile_key::WUZO_USERNAME, mobile);
  {
    std::lock_guard<std::mutex> hold(lock_);
    phone_number_ = mobile;
    identity_.user_name = mobile;
  }
  SetWaitingVerifyCode(true);
  return true;
}

bool LoginService::ActivateAccount(const std::u16string& full_name,
                                   const std::u16string& verify_code,
                                   const std::u16string& mobile, const std::u16string& password,
                                   int gender, std::u16string* error) {
  error->clear();
  DictionaryValue body;
  body.SetWideString(u"mobile", mobile);
  body.SetWideString(u"verifycode", verify_code);
  body.SetWideString(u"realname", full_name);
  body.SetWideString(u"password", password);
  body.SetInteger(u"source", kClientId);
  // Any gender other than 1 or 2 is sent as 1, so 0 goes out as 1.
  body.SetInteger(u"gender", gender == 1 || gender == 2 ? gender : 1);
  int status;
  std::unique_ptr<DictionaryValue> reply;
  if (!PostJson(u"register/create.json", body, true, &status, &reply)) {
    *error = kNetworkFailedText;
    LOG_WIN32_ERROR(INFO, GetLastError()) << "Activate failed with status_code " << status;
    return false;
  }
  // A 200 or 400 ends the wait even when the code was refused or the body is no object. Other
  // statuses, such as 503, keep it, and Login stays refused.
  if (status == 200 || status == 400) SetWaitingVerifyCode(false);
  return Succeeded(status, reply.get(), error);
}

void LoginService::SetWaitingVerifyCode(bool waiting) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_verify_code_ = waiting;
  }
  // Persisted so the constructor restores the wait after a restart; the UI receives 1 or 0 in
  // wparam.
  Profile::GetInstance()->SetInt(profile_key::IS_WAITING_VERIFY_CODE, waiting ? 1 : 0);
  PostToUiThread(kMsgVerifyCodeStateChanged, waiting ? 1 : 0);
}

void LoginService::ResetAccount() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    DCHECK(LOGOUT == identity_.login_state);
    identity_.login_state = LOGOUT;
    identity_.auto_login = false;
    // user_id, real_name and user_status are left as they are. TakeAccount overwrites the id right
    // after, and CreateGuestAccount reads the status that survives.
    identity_.user_name.clear();
    identity_.avatar_url.clear();
    identity_.token = std::make_shared<OAuthToken>();
    identity_.queue_name.clear();
  }
  Save();
  AccountHooks::RunResetHooks();
}
