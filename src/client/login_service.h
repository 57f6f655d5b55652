// LoginService: the process-wide holder of the user's login (state,
// identity, OAuth token and secret, message queue name) and the account
// requests that change it (login, guest account, registration, reset).
//
// The login is kept in the settings table so that the next start restores
// it; the token and its secret are stored protected and never logged.
// Changes are announced to the thread that created the service with the
// thread messages below.
//
// Construction installs the service as the token source of OAuthHttp, so
// create it (at start-up) before the first signed request.
//
// Thread safety: every method may be called from any thread. The fields are
// guarded by one lock and readers get copies; the token record is handed
// out as an immutable snapshot (it is the OAuthHttp token source). The
// request operations are synchronous and meant for one worker at a time.
#ifndef WUZO_LOGIN_SERVICE_H_
#define WUZO_LOGIN_SERVICE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "http/oauth.h"
#include "platform/win_types.h"

namespace base {
template <typename Type>
struct DefaultSingletonTraits;
}

class DictionaryValue;
struct AccountReply;

// wParam: the new login state.
const UINT kMsgLoginStateChanged = 0x8073;
// wParam: the new waiting-for-verify-code flag.
const UINT kMsgVerifyCodeStateChanged = 0x8074;

class LoginService {
 public:
  enum LoginState { LOGOUT = 0, LOGIN_RESTORED = 1, LOGIN_ONLINE = 2 };

  // Busy bits of long-running background jobs (SetStateFlag).
  enum BusyFlag : uint32_t {
    BUSY_SHARE_DOWNLOAD = 1,
    BUSY_HISTORY_FETCH = 4,
    BUSY_MEDIA_DOWNLOAD = 8,
    BUSY_ACCOUNT_REQUEST = 16,
    BUSY_LOCAL_SYNC = 32,
  };

  // Created on first use (reading the saved login) and deleted by the exit
  // manager. The creating thread receives the thread messages.
  static LoginService* GetInstance();

  LoginService(const LoginService&) = delete;
  LoginService& operator=(const LoginService&) = delete;

  // Forgets the token and identity (the user name stays), saves and
  // announces LOGOUT; does nothing when already logged out. Always true.
  bool Logout();
  // Writes the login to the settings.
  void Save();
  // Reads the saved login; a login saved with auto-login and a readable
  // token becomes LOGIN_RESTORED and is announced.
  void Load();

  void SetRealName(const std::u16string& name);
  std::u16string GetRealName() const;

  // Sets (`on`) or clears `bits` of the busy word; returns the new word.
  uint32_t SetStateFlag(uint32_t bits, bool on);
  uint32_t GetStateFlags() const;
  bool IsIdle() const;

  // The current token record; never null (empty while logged out).
  std::shared_ptr<const OAuthToken> GetOAuthToken() const;

  int login_state() const;
  int64_t user_id() const;
  std::u16string user_name() const;
  std::u16string avatar_url() const;
  std::u16string queue_name() const;
  int user_status() const;
  bool auto_login() const;
  bool waiting_verify_code() const;
  // The number waiting for its SMS verify code.
  std::u16string phone_number() const;

  // The account requests. Each runs synchronously and fills `error` with
  // the service's error text (a 400 reply) or a text of its own where
  // stated; the error is empty for a transport failure or an unexpected
  // reply unless stated otherwise.

  // Logs in as `mobile` and runs the login hooks (account_hooks.h: the
  // owner's card is fetched); only when all succeed is the login saved and
  // LOGIN_ONLINE announced. A failed hook leaves the login as it was before
  // the call. True at once when
  // already online; refused (with its own error text, nothing sent) while a
  // verify code is awaited.
  bool Login(const std::u16string& mobile, const std::u16string& password,
             std::u16string* error);
  // POST "user/login.json". A reply without uid, token, secret or queue
  // name is refused; a valid reply for a mobile other than the stored user
  // name first resets the account. Sets the identity, not the state.
  bool RequestLogin(const std::u16string& mobile, const std::u16string& password,
                    std::u16string* error);
  // POST "register/exp.json": a guest account for this device. The reply is
  // validated before the previous account is reset; then as Login.
  bool CreateGuestAccount(std::u16string* error);
  // Signed POST "register/exp_create.json": ties the guest account to
  // `mobile`.
  bool BindGuestMobile(const std::u16string& mobile, std::u16string* error);
  // Signed POST "register/exp_verify.json".
  bool VerifyGuestMobile(const std::u16string& mobile, const std::u16string& password,
                         std::u16string* error);
  // Signed POST "user/personal.json".
  bool UpdatePersonalInfo(const std::u16string& full_name, const std::u16string& password,
                          std::u16string* error);
  // Signed POST "register/verifycode.json"; on success the service waits
  // for the code sent to `mobile` (kept across restarts).
  bool RequestVerifyCode(const std::u16string& mobile, std::u16string* error);
  // Signed POST "register/create.json"; any 200 or 400 reply ends the wait
  // for the verify code. `gender` other than 1 or 2 is sent as 1.
  bool ActivateAccount(const std::u16string& full_name, const std::u16string& verify_code,
                       const std::u16string& mobile, const std::u16string& password,
                       int gender, std::u16string* error);
  // Logs out without announcing it, saves that, and runs the reset hooks
  // (account_hooks.h), which wipe the previous account's local data: feed
  // and chat tables, the owner's card, the chat cache folder, and the
  // contacts' synchronisation state.
  void ResetAccount();

 private:
  friend struct base::DefaultSingletonTraits<LoginService>;

  // What the saved login holds.
  struct Identity {
    int login_state = LOGOUT;
    bool auto_login = false;
    std::u16string user_name;
    std::u16string avatar_url;
    int64_t user_id = 0;
    std::u16string real_name;
    std::shared_ptr<const OAuthToken> token = std::make_shared<OAuthToken>();
    std::u16string queue_name;
    int user_status = 0;
  };

  LoginService();
  ~LoginService();

  // RequestLogin; `previous` receives the identity the reply replaced
  // (after the reset, when one ran).
  bool SendLoginRequest(const std::u16string& mobile, const std::u16string& password,
                        std::u16string* error, Identity* previous);
  // Takes the account of a validated reply; resets first when `reset`.
  void TakeAccount(const AccountReply& account, bool reset, Identity* previous);
  Identity Snapshot() const;
  void Restore(const Identity& identity);
  // Runs the login hooks; on success saves and announces LOGIN_ONLINE,
  // otherwise puts `before` back.
  bool CompleteLogin(const Identity& before);
  void SetWaitingVerifyCode(bool waiting);
  void PostToUiThread(UINT message, WPARAM wparam) const;

  // The token source of OAuthHttp.
  static std::shared_ptr<const OAuthToken> CurrentToken();

  mutable std::mutex lock_;
  Identity identity_;
  std::u16string phone_number_;
  bool waiting_verify_code_ = false;
  DWORD ui_thread_id_ = 0;
};

#endif  // WUZO_LOGIN_SERVICE_H_
