/*
 * Exercises LoginService against a fake service started anew for each test, and observes it
 * through the requests the fake service records, the raw rows of the settings table in profile.db,
 * the thread messages queued for the test thread, and account hooks that record their runs. Each
 * fixture start empties the program folder and creates a new AtExitManager, so the first
 * GetInstance after it builds a fresh LoginService that loads whatever the folder holds.
 * Table-driven tests call TearDown and SetUp for every case to get that fresh state. Restarts end
 * the exit manager and run a child process on the same folder, which must find the saved login or
 * verify-code wait.
 */
#include "client/login_service.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "base/at_exit.h"
#include "base/json/json_reader.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/account_hooks.h"
#include "fake_service/fake_service.h"
#include "fake_service/registration_endpoints.h"
#include "gtest/gtest.h"
#include "http/async_http.h"
#include "http/oauth_http.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/message.h"
#include "client/profile.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/login_accounts.h"
#include "testing/program_folder_test.h"

namespace {

using fake_service::Reply;

// The error of a login reply that lacks what a login needs.
const char16_t kIncomplete[] = u"服务器返回的登录信息不完整";

using wuzo_testing::AccountA;
using wuzo_testing::AccountB;
using wuzo_testing::AccountJson;
using wuzo_testing::GuestAccount;


// Signs with the login consumer key and secret and points the client at the fake service; the
// child processes pass empty strings for both.
void ConfigureClient(const std::string& server_url, const std::string& gateway) {
  wuzo_testing::ConfigureClient(wuzo_testing::kLoginConsumerKey, wuzo_testing::kLoginConsumerSecret,
                                server_url, gateway);
}

// Message id and wParam in queue order; comparing whole vectors makes any extra or missing
// announcement fail.
typedef std::vector<std::pair<UINT, WPARAM>> Messages;

// The uid on the owner's card the service hands the signed-in user, or 0.
int64_t FetchCardUid() {
  // Signs with whatever token the current LoginService hands OAuthHttp, so this checks that the
  // service's token is one the fake service accepts.
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(u"user/show.json"), nullptr);
  std::string response;
  int status = 0;
  // A transport failure or any status other than 200 counts as no card.
  if (!http.GetSigned(&response, &status) || status != 200) return 0;
  std::unique_ptr<Value> root(JSONReader::Read(response.c_str(), false));
  int64_t uid = 0;
  // Only a dictionary root is read; a list, a scalar or a missing user_id leaves uid at 0.
  if (root && root->IsType(Value::TYPE_DICTIONARY))
    static_cast<DictionaryValue*>(root.get())->GetInteger64(u"user_id", &uid);
  return uid;
}

// Account hooks that record their runs, standing in for the subsystems'.
std::vector<std::string>& HookRuns() {
  // Function-local static so that the plain hook functions, which take no arguments, can record;
  // it outlives each test, so it is cleared on registration and drained by TakeHookRuns.
  static std::vector<std::string> runs;
  return runs;
}
bool FetchCardHook() {
  HookRuns().push_back("fetch card");
  // The login hook succeeds only with a nonzero uid, so scripting a failing user/show.json reply
  // makes Login fail after its hooks ran.
  return FetchCardUid() != 0;
}
void ClearTablesHook() { HookRuns().push_back("main database"); }
void ForgetCardHook() { HookRuns().push_back("owner card"); }
void ClearChatsHook() { HookRuns().push_back("chats"); }
void ResetContactSyncHook() { HookRuns().push_back("contact sync"); }

// What a login as another account runs: the reset, step by step, then the
// card fetch.
const std::vector<std::string> kResetThenCard = {"main database", "owner card", "chats",
                                                 "contact sync", "fetch card"};

// Registered out of their order: a reset runs them by step.
void RegisterRecordingHooks() {
  // Drops every hook registered before, so only these recording hooks run for the test.
  AccountHooks::ClearForTesting();
  AccountHooks::AddResetHook(AccountHooks::kResetContactSync, &ResetContactSyncHook);
  AccountHooks::AddResetHook(AccountHooks::kResetChats, &ClearChatsHook);
  // The login hook is added among the reset hooks, yet kResetThenCard expects it after all of
  // them.
  AccountHooks::AddLoginHook(&FetchCardHook);
  AccountHooks::AddResetHook(AccountHooks::kResetOwnerCard, &ForgetCardHook);
  AccountHooks::AddResetHook(AccountHooks::kResetMainDatabase, &ClearTablesHook);
  // Registering records nothing, but clearing here also discards runs left from an earlier test.
  HookRuns().clear();
}

// The hook runs so far, taken off the record.
std::vector<std::string> TakeHookRuns() {
  std::vector<std::string> runs;
  // Swapping with an empty vector empties the record in one step, so each check sees only the runs
  // since the previous take.
  runs.swap(HookRuns());
  return runs;
}

// The login messages queued for this thread, taken off the queue.
Messages TakeMessages() {
  Messages taken;
  MSG msg;
  // The filter range is exactly the two login message ids; a null window lets PeekMessageW also
  // return messages posted to the thread itself, and PM_REMOVE takes them off so they are not seen
  // twice.
  while (PeekMessageW(&msg, nullptr, kMsgLoginStateChanged, kMsgVerifyCodeStateChanged,
                      PM_REMOVE)) {
    taken.emplace_back(msg.message, msg.wParam);
  }
  return taken;
}

// A phone with its three databases, its own fake service, and fresh
// singletons for every test. The test thread is the UI thread.
class LoginServiceTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    // An empty folder means no settings, key file or databases of an earlier test or case can be
    // loaded.
    ASSERT_TRUE(ResetFolder());
    // The fake service must exist before StartProcess, which reads its URL and gateway.
    service_ = wuzo_testing::StartLoginService();
    ASSERT_NE(nullptr, service_);
    // LoginService is not created here but on the first service() call, and the thread that
    // creates it, this test thread, receives its messages.
    StartProcess();
    // The login request body carries this device id, which the first test checks as "device-1".
    Profile::GetInstance()->SetString(profile_key::WUZO_DEVICEID, u"device-1");
    // Discards anything already queued, so the first TakeMessages of a test sees only that test's
    // announcements.
    TakeMessages();
    RegisterRecordingHooks();
  }

  void TearDown() override {
    // Database connections are closed first, then the hooks dropped, the singletons ended, and
    // only then is the fake service stopped and asked what it noticed.
    dbs_.clear();
    AccountHooks::ClearForTesting();
    EndProcess();
    service_->Stop();
    // Problems().front() is streamed only when the expectation fails, that is when the list is not
    // empty.
    EXPECT_TRUE(service_->Problems().empty()) << service_->Problems().front();
  }

  // What a program start and end do to the singletons.
  void StartProcess() {
    // Singletons created from now on belong to this manager, so replacing it makes the next
    // GetInstance build and load a new LoginService.
    at_exit_ = std::make_unique<base::AtExitManager>();
    // Every start configures the client anew, as a real program start would.
    ConfigureClient(service_->ServerUrl(), service_->GatewayPrefix());
  }
  void EndProcess() {
    // Resetting the manager deletes the singletons, LoginService among them.
    at_exit_.reset();
    // Drops messages posted while the process ended so they do not leak into the next start.
    TakeMessages();
  }

  // Looked up on each call because every restart replaces the instance.
  LoginService* service() { return LoginService::GetInstance(); }

  // One connection per file name, opened on first use and kept until TearDown closes them all.
  sql::Connection& Db(const char* file) {
    auto& db = dbs_[file];
    if (!db) {
      db = std::make_unique<sql::Connection>();
      // EXPECT rather than ASSERT because the function must still return a reference.
      EXPECT_TRUE(db->Open(FilePath(platform::PlatformPath(Folder() + "/" + file))));
    }
    return *db;
  }
  void Exec(const char* file, const char* sql) { ASSERT_TRUE(Db(file).Execute(sql)) << sql; }
  int64_t Number(const char* file, const char* sql) {
    sql::Statement statement(Db(file).GetUniqueStatement(sql));
    // -1 stands for "no row", which no checked number uses.
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }
  std::string Text(const char* file, const char* sql) {
    sql::Statement statement(Db(file).GetUniqueStatement(sql));
    return statement.Step() ? statement.ColumnString(0) : "<none>";
  }
  std::string Setting(const std::string& key) {
    // Reads the raw stored value, so a protected token shows in its stored form rather than
    // decoded.
    return Text("profile.db", ("SELECT value FROM profile WHERE key='" + key + "'").c_str());
  }

  // The user name an earlier account of `mobile` left.
  void SeedEarlierAccount(const std::string& mobile) {
    // Only the user name is stored, with no token, so the service starts logged out but a login as
    // another mobile counts as another account.
    Profile::GetInstance()->SetString(profile_key::WUZO_USERNAME, UTF8ToWide(mobile));
  }

  std::u16string Mobile(const fake_service::Account& account) {
    return UTF8ToWide(account.mobile);
  }
  std::u16string Password(const fake_service::Account& account) {
    return UTF8ToWide(account.password);
  }

  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<base::AtExitManager> at_exit_;
  std::map<std::string, std::unique_ptr<sql::Connection>> dbs_;
};

TEST_F(LoginServiceTest, FreshLoginFetchesTheCardThenSavesAndAnnounces) {
  // Starting from a non-empty error checks that a successful login leaves it empty.
  std::u16string error = u"stale";
  ASSERT_TRUE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
  EXPECT_EQ(u"", error);

  std::vector<fake_service::RecordedRequest> requests = service_->Requests();
  // Exactly two requests: the login, then the card fetch of the login hook.
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("user/login.json", requests[0].path);
  nlohmann::json body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ("86", body["zone_code"]);
  EXPECT_EQ("device-1", body["device_id"]);
  EXPECT_EQ("user/show.json", requests[1].path);
  // The card fetch is signed with the token from the login reply, so the identity is taken before
  // the hooks run.
  EXPECT_EQ(AccountA().token, requests[1].token);

  EXPECT_EQ(LoginService::LOGIN_ONLINE, service()->login_state());
  EXPECT_EQ(1001, service()->user_id());
  EXPECT_EQ(u"甲", service()->GetRealName());
  EXPECT_EQ(u"queue-a", service()->queue_name());
  EXPECT_EQ(2, service()->user_status());
  // One announcement whose wParam 2 is LOGIN_ONLINE.
  EXPECT_EQ(Messages({{kMsgLoginStateChanged, 2}}), TakeMessages());

  EXPECT_EQ("1", Setting("WUZO_AUTOLOGIN"));
  EXPECT_EQ("1001", Setting("WUZO_USERID"));
  EXPECT_EQ(AccountA().mobile, Setting("WUZO_USERNAME"));
  EXPECT_EQ("queue-a", Setting("WUZO_QUEUE_NAME"));
  // The stored token and secret start with the protected prefix and contain neither plain fragment
  // of account A's values.
  for (const char* key : {"WUZO_TOKEN", "WUZO_TOKEN_SECRET"}) {
    std::string stored = Setting(key);
    EXPECT_EQ(0u, stored.find("wuzo-protected-v1:")) << key;
    EXPECT_EQ(std::string::npos, stored.find("secret-a")) << key;
    EXPECT_EQ(std::string::npos, stored.find("ttttt")) << key;
  }

  // A fresh installation has no user name: the login is another account's.
  EXPECT_EQ(kResetThenCard, TakeHookRuns());

  // Online already: nothing is sent again.
  EXPECT_TRUE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
  // Still two requests: the second Login returned before sending anything.
  EXPECT_EQ(2u, service_->Requests().size());
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(TakeHookRuns().empty());
}

TEST_F(LoginServiceTest, OnlyAnotherMobileResetsTheEarlierAccount) {
  const struct {
    const char* name;
    fake_service::Account account;
    std::vector<std::string> runs;
  } cases[] = {
      {"same mobile", AccountA(), {"fetch card"}},
      {"other mobile", AccountB(), kResetThenCard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown then SetUp gives each case its own folder, fake service and singletons; the
    // fixture's own TearDown still runs once after the last case.
    TearDown();
    SetUp();
    SeedEarlierAccount(AccountA().mobile);
    std::u16string error;
    ASSERT_TRUE(service()->Login(Mobile(c.account), Password(c.account), &error));
    EXPECT_EQ(c.runs, TakeHookRuns());
    // In both cases the user name becomes the mobile that logged in.
    EXPECT_EQ(c.account.mobile, Setting("WUZO_USERNAME"));
  }
}

// The reset hooks run once the previous login is forgotten and saved, so
// that a process ending inside them leaves nothing of it to restore.
TEST_F(LoginServiceTest, ResetHooksFindThePreviousLoginForgottenAndSaved) {
  SeedEarlierAccount(AccountA().mobile);
  // Static so the lambda can write it without a capture.
  static std::string seen;
  // Added after the recording hooks under the same step, so it runs while the main-database step
  // runs.
  AccountHooks::AddResetHook(AccountHooks::kResetMainDatabase, [] {
    LoginService* login = LoginService::GetInstance();
    seen = std::to_string(login->login_state()) + " [" + WideToUTF8(login->user_name()) + "] [" +
           WideToUTF8(Profile::GetInstance()->GetString(profile_key::WUZO_USERNAME)) + "]";
  });
  std::u16string error;
  ASSERT_TRUE(service()->Login(Mobile(AccountB()), Password(AccountB()), &error));
  // "0 [] []" means LOGOUT and an empty user name both in memory and in the profile at the moment
  // the reset step runs.
  EXPECT_EQ("0 [] []", seen);
}

// A restored login that another account replaces is gone, in memory and in
// the profile, before the reset hooks wipe its data: a process ending
// inside them restores nothing of it, and a refused login leaves no token
// of it behind.
TEST_F(LoginServiceTest, ResetHooksFindARestoredLoginsTokenAndQueueGone) {
  SeedEarlierAccount(AccountA().mobile);
  // With a token, secret and queue name saved, the first service() call loads them as
  // LOGIN_RESTORED.
  wuzo_testing::SaveLogin(UTF8ToWide(AccountA().token), u"secret-a");
  Profile::GetInstance()->SetString(profile_key::WUZO_QUEUE_NAME, u"queue-a");
  ASSERT_EQ(LoginService::LOGIN_RESTORED, service()->login_state());
  static std::string seen;
  AccountHooks::AddResetHook(AccountHooks::kResetMainDatabase, [] {
    LoginService* login = LoginService::GetInstance();
    Profile* profile = Profile::GetInstance();
    seen = "memory [" + login->GetOAuthToken()->token + "] [" + login->GetOAuthToken()->secret +
           "] [" + WideToUTF8(login->queue_name()) + "] " + (login->auto_login() ? "1" : "0") +
           ", stored [" + WideToUTF8(profile->GetProtectedString(profile_key::WUZO_TOKEN)) + "] [" +
           WideToUTF8(profile->GetProtectedString(profile_key::WUZO_TOKEN_SECRET)) + "] [" +
           WideToUTF8(profile->GetString(profile_key::WUZO_QUEUE_NAME)) + "] " +
           WideToUTF8(profile->GetString(profile_key::WUZO_AUTOLOGIN));
  });
  // The card fetch fails, so the login fails only after the reset has run.
  service_->SetReplies("user/show.json", {Reply::Json(500, {{"error", "down"}})});
  std::u16string error;
  EXPECT_FALSE(service()->Login(Mobile(AccountB()), Password(AccountB()), &error));
  // At reset time the restored token, secret, queue name and auto-login are already gone, in
  // memory and in storage.
  EXPECT_EQ("memory [] [] [] 0, stored [] [] [] 0", seen);
  // The failed login puts back the identity as it was after the reset, so the restored login does
  // not come back.
  EXPECT_EQ(LoginService::LOGOUT, service()->login_state());
  EXPECT_EQ("", service()->GetOAuthToken()->token);
  EXPECT_EQ(u"", service()->queue_name());
}

TEST_F(LoginServiceTest, FailedLoginsKeepTheEarlierAccountAndSayWhy) {
  nlohmann::json no_secret = AccountJson(AccountB());
  no_secret.erase("oauth_token_secret");
  nlohmann::json no_queue = AccountJson(AccountB());
  no_queue.erase("qname");
  // A token or secret that would write its own header lines.
  nlohmann::json crlf_token = AccountJson(AccountB());
  crlf_token["oauth_token"] = "token-b\r\nX-Injected: 1";
  nlohmann::json quoted_secret = AccountJson(AccountB());
  quoted_secret["oauth_token_secret"] = "secret\"-b";
  nlohmann::json control_token = AccountJson(AccountB());
  control_token["oauth_token"] = "token\u0001b";
  // No user: nothing could be sent or received for it.
  nlohmann::json zero_uid = AccountJson(AccountB());
  zero_uid["uid"] = 0;
  nlohmann::json zero_text_uid = AccountJson(AccountB());
  zero_text_uid["uid"] = "0";
  nlohmann::json no_uid = AccountJson(AccountB());
  no_uid.erase("uid");
  // Present but empty: nothing to sign with or to read messages from.
  nlohmann::json empty_token = AccountJson(AccountB());
  empty_token["oauth_token"] = "";
  nlohmann::json empty_secret = AccountJson(AccountB());
  empty_secret["oauth_token_secret"] = "";
  nlohmann::json empty_queue = AccountJson(AccountB());
  empty_queue["qname"] = "";
  // Fields of the wrong kind: the account is not whole.
  auto with = [](const char* key, nlohmann::json value) {
    nlohmann::json reply = AccountJson(AccountB());
    reply[key] = std::move(value);
    return reply;
  };
  // `error_empty` demands an empty error, a non-empty `error` demands that exact text, and neither
  // (as for "no secret" and "no queue") accepts any non-empty text.
  const struct {
    const char* name;
    std::string password;
    std::vector<Reply> replies;
    bool error_empty;
    std::u16string error;
  } cases[] = {
      {"wrong password", "wrong", {}, false, u"用户名或密码错误"},
      {"server error", "pw-b", {Reply::Json(500, {{"error", "busy"}})}, true, u""},
      {"not JSON", "pw-b", {Reply::Raw(200, "<html>gateway</html>")}, true, u""},
      {"a list", "pw-b", {Reply::Json(200, nlohmann::json::array({AccountJson(AccountB())}))}, true,
       u""},
      {"cut off", "pw-b", {Reply::Json(200, AccountJson(AccountB())).CutMidBody()}, true, u""},
      {"no secret", "pw-b", {Reply::Json(200, no_secret)}, false, u""},
      {"no queue", "pw-b", {Reply::Json(200, no_queue)}, false, u""},
      {"CR LF in the token", "pw-b", {Reply::Json(200, crlf_token)}, false, kIncomplete},
      {"quote in the secret", "pw-b", {Reply::Json(200, quoted_secret)}, false, kIncomplete},
      {"control byte in the token", "pw-b", {Reply::Json(200, control_token)}, false, kIncomplete},
      {"uid 0", "pw-b", {Reply::Json(200, zero_uid)}, false, kIncomplete},
      {"uid \"0\"", "pw-b", {Reply::Json(200, zero_text_uid)}, false, kIncomplete},
      {"no uid", "pw-b", {Reply::Json(200, no_uid)}, false, kIncomplete},
      {"empty token", "pw-b", {Reply::Json(200, empty_token)}, false, kIncomplete},
      {"empty secret", "pw-b", {Reply::Json(200, empty_secret)}, false, kIncomplete},
      {"empty queue", "pw-b", {Reply::Json(200, empty_queue)}, false, kIncomplete},
      {"uid \"2002x\"", "pw-b", {Reply::Json(200, with("uid", "2002x"))}, false, kIncomplete},
      {"uid \"99999999999999999999\"", "pw-b",
       {Reply::Json(200, with("uid", "99999999999999999999"))}, false, kIncomplete},
      {"uid 2002.5", "pw-b", {Reply::Json(200, with("uid", 2002.5))}, false, kIncomplete},
      {"uid true", "pw-b", {Reply::Json(200, with("uid", true))}, false, kIncomplete},
      {"token a number", "pw-b", {Reply::Json(200, with("oauth_token", 7))}, false, kIncomplete},
      {"queue a list", "pw-b", {Reply::Json(200, with("qname", nlohmann::json::array({"q"})))},
       false, kIncomplete},
  };
  // Every case seeds account A's user name and logs in as B with one scripted reply to
  // user/login.json.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SeedEarlierAccount(AccountA().mobile);
    service_->SetReplies("user/login.json", c.replies);
    std::u16string error;
    EXPECT_FALSE(service()->Login(Mobile(AccountB()), UTF8ToWide(c.password), &error));
    if (c.error_empty || !c.error.empty())
      EXPECT_EQ(c.error, error);
    else
      EXPECT_FALSE(error.empty());
    // No hook ran: each reply is refused before the account reset, so A's user name survives
    // below.
    EXPECT_TRUE(TakeHookRuns().empty());
    EXPECT_EQ(LoginService::LOGOUT, service()->login_state());
    EXPECT_EQ(0, service()->user_id());
    EXPECT_EQ("", service()->GetOAuthToken()->token);
    EXPECT_TRUE(TakeMessages().empty());
    // The card is never fetched for a refused login.
    EXPECT_TRUE(service_->RequestsTo("user/show.json").empty());
    EXPECT_EQ(AccountA().mobile, Setting("WUZO_USERNAME"));
    // NE "1" accepts both a stored "0" and no row at all.
    EXPECT_NE("1", Setting("WUZO_AUTOLOGIN"));
  }
}

TEST_F(LoginServiceTest, FailedCardFetchIsNotALoginAndTheNextLoginTriesAgain) {
  // Every card fetch answers 500 until the replies are replaced.
  service_->SetReplies("user/show.json", {Reply::Json(500, {{"error", "down"}})});
  std::u16string error;
  EXPECT_FALSE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
  EXPECT_EQ(LoginService::LOGOUT, service()->login_state());
  EXPECT_EQ("", service()->GetOAuthToken()->token);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_NE("1", Setting("WUZO_AUTOLOGIN"));
  // The reset (no user name was stored) and the card hook both ran, yet the login failed and
  // nothing of it was saved or announced.
  EXPECT_EQ(kResetThenCard, TakeHookRuns());

  // With the scripted failure cleared the next login succeeds.
  service_->SetReplies("user/show.json", {});
  EXPECT_TRUE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
  // The second Login sends its own login request, so the first reply is not reused.
  EXPECT_EQ(2u, service_->RequestsTo("user/login.json").size());
  EXPECT_EQ(2u, service_->RequestsTo("user/show.json").size());
  EXPECT_EQ(Messages({{kMsgLoginStateChanged, 2}}), TakeMessages());
  EXPECT_EQ("1", Setting("WUZO_AUTOLOGIN"));
}

TEST_F(LoginServiceTest, UidAsTextAndCountryCode) {
  nlohmann::json reply = AccountJson(AccountB());
  // A uid given as decimal text is taken as its number, unlike "2002x" or a value beyond 64 bits
  // in the failure table.
  reply["uid"] = "123";
  service_->SetReplies("user/login.json", {Reply::Json(200, reply)});
  // The zone code in the login body follows the profile's country code; the first test shows "86"
  // when none was set.
  Profile::GetInstance()->SetCountry(u"香港", u"852");
  std::u16string error;
  ASSERT_TRUE(service()->Login(Mobile(AccountB()), Password(AccountB()), &error));
  EXPECT_EQ(123, service()->user_id());
  EXPECT_EQ("852", nlohmann::json::parse(service_->Requests()[0].body)["zone_code"]);
}

TEST_F(LoginServiceTest, TheLoginReplysAvatarIsKeptAndSaved) {
  nlohmann::json reply = AccountJson(AccountB());
  reply["avatar"] = "http://img.example/b.png";
  service_->SetReplies("user/login.json", {Reply::Json(200, reply)});
  std::u16string error;
  ASSERT_TRUE(service()->Login(Mobile(AccountB()), Password(AccountB()), &error));
  // The reply's avatar is kept in memory and written to the settings.
  EXPECT_EQ(u"http://img.example/b.png", service()->avatar_url());
  EXPECT_EQ("http://img.example/b.png", Setting("WUZO_AVATAR_URL"));
}

// Runs in a child process on the parent's program folder; a nonzero return names the first check
// that failed.
WUZO_CHILD_MAIN(restored_login) {
  base::AtExitManager at_exit;
  ConfigureClient("", "");
  LoginService* service = LoginService::GetInstance();
  // The state comes from Load, which runs when this first GetInstance creates the service.
  if (service->login_state() != LoginService::LOGIN_RESTORED) return 2;
  // The restore is announced with wParam 1 to the thread that created the service, this child's
  // main thread.
  if (TakeMessages() != Messages({{kMsgLoginStateChanged, 1}})) return 3;
  if (service->GetOAuthToken()->token != AccountA().token) return 4;
  if (service->queue_name() != u"queue-a" || service->user_id() != 1001) return 5;
  // The restored token signs a card request the fake service answers for user 1001.
  if (FetchCardUid() != 1001) return 6;
  return 0;
}

TEST_F(LoginServiceTest, ARestartRestoresTheLoginAndSignsWithIt) {
  std::u16string error;
  ASSERT_TRUE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
  // Ends the parent's singletons before the child reads the same folder.
  EndProcess();
  EXPECT_EQ(0, wuzo_testing::RunChild("restored_login", {}, {{"WUZO_PROGRAM_DIR", Folder()}}));
  std::vector<fake_service::RecordedRequest> cards = service_->RequestsTo("user/show.json");
  // Two card fetches: one by the parent's login hook, one by the child.
  ASSERT_EQ(2u, cards.size());
  EXPECT_EQ(AccountA().token, cards[1].token);
  // Starts the parent's singletons again, as the other tests have them when TearDown runs.
  StartProcess();
}

TEST_F(LoginServiceTest, PlainTokenOfAnEarlierInstallationIsRestored) {
  // SaveLogin writes this token and secret before any service exists; Load still restores them and
  // announces LOGIN_RESTORED.
  wuzo_testing::SaveLogin(u"token-b", u"secret-b");
  EXPECT_EQ(LoginService::LOGIN_RESTORED, service()->login_state());
  EXPECT_EQ("token-b", service()->GetOAuthToken()->token);
  EXPECT_EQ("secret-b", service()->GetOAuthToken()->secret);
  EXPECT_EQ(Messages({{kMsgLoginStateChanged, 1}}), TakeMessages());
}

TEST_F(LoginServiceTest, OnlyAWholeStoredTokenIsRestored) {
  const struct {
    const char* name;
    std::u16string token;
    std::u16string secret;
    bool restored;
    // Defaults to true, so only the last case turns auto-login off.
    bool auto_login = true;
  } cases[] = {
      {"token and secret", u"token-b", u"secret-b", true},
      {"no secret", u"token-b", u"", false},
      {"no token", u"", u"secret-b", false},
      {"auto-login off", u"token-b", u"secret-b", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    wuzo_testing::SaveLogin(c.token, c.secret);
    // Written before the first service() call, so Load sees auto-login 0.
    if (!c.auto_login) Profile::GetInstance()->SetInt(profile_key::WUZO_AUTOLOGIN, 0);
    EXPECT_EQ(c.restored ? LoginService::LOGIN_RESTORED : LoginService::LOGOUT,
              service()->login_state());
    // A refused restore posts no message at all.
    EXPECT_EQ(c.restored ? Messages({{kMsgLoginStateChanged, 1}}) : Messages(), TakeMessages());
  }
}

// The guest account takes the status the profile keeps, which the previous
// account left; with none kept, none of the previous account's survives.
TEST_F(LoginServiceTest, AGuestAccountKeepsAStatusOnlyWhenTheProfileHasOne) {
  const struct {
    const char* name;
    const char* previous;  // the previous account's status
    bool kept;             // still in the profile
    int status;
  } cases[] = {
      {"none kept", "5", false, 0},
      {"kept", "5", true, 5},
      {"kept, the special one", "3", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The status row is written before the service exists, so the first service() call loads it.
    Exec("profile.db",
         (std::string("INSERT INTO profile (key, value) VALUES ('WUZO_USER_STATUS', '") + c.previous +
          "')").c_str());
    // Forces the load now; the status is then in memory whether or not the row stays.
    ASSERT_EQ(std::stoi(c.previous), service()->user_status());
    // Deleting the row leaves only the in-memory status, which the guest account must not inherit.
    if (!c.kept) Exec("profile.db", "DELETE FROM profile WHERE key='WUZO_USER_STATUS'");
    service_->SetReplies("register/exp.json", {Reply::Json(200, AccountJson(GuestAccount()))});
    std::u16string error;
    ASSERT_TRUE(service()->CreateGuestAccount(&error));
    EXPECT_EQ(c.status, service()->user_status());
    // The guest's status is saved as decimal text.
    EXPECT_EQ(std::to_string(c.status), Setting("WUZO_USER_STATUS"));
  }
}

// The service's own registration, as the demo serves it: a guest bound to a
// mobile whose password comes by SMS, its profile completed and a login with
// its new password; then a newcomer registered by an SMS verify code.
TEST_F(LoginServiceTest, RegistrationEndpointsTakeAGuestAndANewcomerToALogin) {
  std::mutex sms_mutex;
  std::map<std::string, std::string> last_sms;  // by mobile
  // Guests get uid 50001 and a newcomer 50002, as the checks below show; the callback keeps the
  // last SMS text for each mobile.
  fake_service::RegistrationEndpoints registration(
      50001, [&](const std::string& mobile, const std::string& text) {
        // Guarded since the fake service may call this from its own thread while the test thread
        // reads.
        std::lock_guard<std::mutex> hold(sms_mutex);
        last_sms[mobile] = text;
      });
  registration.Install(service_.get());
  auto sent_digits = [&](const std::string& mobile) {
    std::lock_guard<std::mutex> hold(sms_mutex);
    std::smatch match;
    const std::string& text = last_sms[mobile];
    // The first run of six digits in the SMS text, or empty when there is none.
    return std::regex_search(text, match, std::regex("[0-9]{6}")) ? UTF8ToWide(match.str())
                                                                   : std::u16string();
  };
  std::u16string error;
  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  EXPECT_EQ(50001, service()->user_id());

  const std::u16string guest_mobile = u"13700000009";
  ASSERT_TRUE(service()->BindGuestMobile(guest_mobile, &error));
  const std::u16string sms_password = sent_digits("13700000009");
  ASSERT_EQ(6u, sms_password.size());
  // A wrong password is refused and the endpoint's text is passed through as the error.
  EXPECT_FALSE(service()->VerifyGuestMobile(guest_mobile, u"000000", &error));
  EXPECT_EQ(u"手机号或密码不正确", error);
  ASSERT_TRUE(service()->VerifyGuestMobile(guest_mobile, sms_password, &error));
  EXPECT_EQ(50001, service()->user_id());
  ASSERT_TRUE(service()->UpdatePersonalInfo(u"新人", u"newpass1", &error));
  ASSERT_TRUE(service()->Logout());
  // After the profile update the SMS password no longer logs in; the new password does.
  EXPECT_FALSE(service()->Login(guest_mobile, sms_password, &error));
  ASSERT_TRUE(service()->Login(guest_mobile, u"newpass1", &error));
  EXPECT_EQ(50001, service()->user_id());

  const std::u16string mobile = u"13700000010";
  ASSERT_TRUE(service()->RequestVerifyCode(mobile, &error));
  const std::u16string code = sent_digits("13700000010");
  ASSERT_EQ(6u, code.size());
  // A wrong code is refused with the endpoint's text.
  EXPECT_FALSE(service()->ActivateAccount(u"丁", u"000000", mobile, u"pw2", 1, &error));
  EXPECT_EQ(u"验证码不正确", error);
  // A second request sends a new code, read again in the next call.
  ASSERT_TRUE(service()->RequestVerifyCode(mobile, &error));
  ASSERT_TRUE(service()->ActivateAccount(u"丁", sent_digits("13700000010"), mobile, u"pw2", 1,
                                         &error));
  ASSERT_TRUE(service()->Logout());
  ASSERT_TRUE(service()->Login(mobile, u"pw2", &error));
  // The newcomer got the next uid after the guest.
  EXPECT_EQ(50002, service()->user_id());
}

// A guest that asks again for the number it was sent a password for, and
// has not used it, is sent the same password: the first SMS still logs in.
// Another guest asking for that number is sent a password of its own, which
// binds the number to it.
TEST_F(LoginServiceTest, RegistrationEndpointsSendAGuestItsUnusedPasswordAgain) {
  std::mutex sms_mutex;
  std::vector<std::string> sent;  // the SMS passwords, in order
  fake_service::RegistrationEndpoints registration(
      50001, [&](const std::string&, const std::string& text) {
        std::smatch digits;
        // Each SMS appends its six digits, so the last element is the newest password.
        std::regex_search(text, digits, std::regex("[0-9]{6}"));
        std::lock_guard<std::mutex> hold(sms_mutex);
        sent.push_back(digits.str());
      });
  registration.Install(service_.get());
  auto last_sent = [&] {
    std::lock_guard<std::mutex> hold(sms_mutex);
    return sent.empty() ? std::u16string() : UTF8ToWide(sent.back());
  };
  std::u16string error;
  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  const std::u16string mobile = u"13700000009";
  ASSERT_TRUE(service()->BindGuestMobile(mobile, &error));
  const std::u16string first = last_sent();
  ASSERT_EQ(6u, first.size());
  // The same guest binding the same number again is sent the same unused password.
  ASSERT_TRUE(service()->BindGuestMobile(mobile, &error));
  EXPECT_EQ(first, last_sent());
  // The first password still verifies after the resend.
  EXPECT_TRUE(service()->VerifyGuestMobile(mobile, first, &error)) << WideToUTF8(error);

  const std::u16string other_mobile = u"13700000010";
  // Two new guests each bind other_mobile; only the newest password is tried, and it binds the
  // number to the last guest.
  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  ASSERT_TRUE(service()->BindGuestMobile(other_mobile, &error));
  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  ASSERT_TRUE(service()->BindGuestMobile(other_mobile, &error));
  EXPECT_TRUE(service()->VerifyGuestMobile(other_mobile, last_sent(), &error))
      << WideToUTF8(error);
}

// The password a guest was sent for a number logs in only through that
// guest's registration: the number has no account of its own before, so a
// guest that logs out and logs in with the number and that password is
// refused, and a new guest is sent a new password for the number.
TEST_F(LoginServiceTest, AGuestsUnusedPasswordIsNoLoginOfItsOwn) {
  std::mutex sms_mutex;
  std::string sent;  // the last SMS password
  fake_service::RegistrationEndpoints registration(
      50001, [&](const std::string&, const std::string& text) {
        std::smatch digits;
        std::regex_search(text, digits, std::regex("[0-9]{6}"));
        std::lock_guard<std::mutex> hold(sms_mutex);
        // Only the newest password is kept.
        sent = digits.str();
      });
  registration.Install(service_.get());
  auto last_sent = [&] {
    std::lock_guard<std::mutex> hold(sms_mutex);
    return UTF8ToWide(sent);
  };
  std::u16string error;
  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  const std::u16string mobile = u"13700000011";
  ASSERT_TRUE(service()->BindGuestMobile(mobile, &error));
  const std::u16string first = last_sent();
  ASSERT_EQ(6u, first.size());
  ASSERT_TRUE(service()->Logout());
  // The number has no account of its own yet, so its SMS password is refused as a login.
  EXPECT_FALSE(service()->Login(mobile, first, &error));
  EXPECT_EQ(u"用户名或密码错误", error);

  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  ASSERT_TRUE(service()->BindGuestMobile(mobile, &error));
  // The new guest is sent a different password for the same number.
  EXPECT_NE(first, last_sent());
  // The first guest's password does not verify the second guest's binding.
  EXPECT_FALSE(service()->VerifyGuestMobile(mobile, first, &error));
  EXPECT_EQ(u"手机号或密码不正确", error);
  EXPECT_TRUE(service()->VerifyGuestMobile(mobile, last_sent(), &error)) << WideToUTF8(error);
}

TEST_F(LoginServiceTest, LogoutKeepsTheUserNameAndAnnouncesOnce) {
  std::u16string error;
  ASSERT_TRUE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
  TakeMessages();
  // A reader's copy stays whole whatever the service does afterwards.
  std::shared_ptr<const OAuthToken> held = service()->GetOAuthToken();
  EXPECT_TRUE(service()->Logout());
  // Logout replaced the current record instead of changing the held one.
  EXPECT_EQ(AccountA().token, held->token);
  // The second Logout returns true without saving or announcing again, hence one message below.
  EXPECT_TRUE(service()->Logout());
  EXPECT_EQ(Messages({{kMsgLoginStateChanged, 0}}), TakeMessages());
  EXPECT_EQ(AccountA().mobile, Setting("WUZO_USERNAME"));
  // Auto-login and user id are stored as "0" while the user name stays.
  EXPECT_EQ("0", Setting("WUZO_AUTOLOGIN"));
  EXPECT_EQ("0", Setting("WUZO_USERID"));
  EXPECT_EQ("", service()->GetOAuthToken()->token);
}

TEST_F(LoginServiceTest, BusyBitsAreSetAndClearedTogether) {
  EXPECT_TRUE(service()->IsIdle());
  // 4 | 8 = 12, both bits set in one call.
  EXPECT_EQ(12u, service()->SetStateFlag(LoginService::BUSY_HISTORY_FETCH |
                                             LoginService::BUSY_MEDIA_DOWNLOAD,
                                         true));
  // Clearing 4 leaves 8, so the service is still busy.
  EXPECT_EQ(8u, service()->SetStateFlag(LoginService::BUSY_HISTORY_FETCH, false));
  EXPECT_FALSE(service()->IsIdle());
  // Clearing the last bit gives 0, which is idle.
  EXPECT_EQ(0u, service()->SetStateFlag(LoginService::BUSY_MEDIA_DOWNLOAD, false));
  EXPECT_TRUE(service()->IsIdle());
}

WUZO_CHILD_MAIN(waiting_for_code) {
  base::AtExitManager at_exit;
  ConfigureClient("", "");
  LoginService* service = LoginService::GetInstance();
  // The waiting flag and phone number come from the settings the parent saved.
  if (!service->waiting_verify_code()) return 2;
  if (service->phone_number() != u"13700000003") return 3;
  std::u16string error;
  // While a code is awaited Login is refused with an error text and, as the parent checks, sends
  // nothing.
  if (service->Login(u"13700000003", u"pw", &error) || error.empty()) return 4;
  return 0;
}

TEST_F(LoginServiceTest, VerifyCodeRegistrationSurvivesARestart) {
  const std::u16string mobile = u"13700000003";
  // A guest account first, so the verify-code requests are signed with the guest's token.
  service_->SetReplies("register/exp.json", {Reply::Json(200, AccountJson(GuestAccount()))});
  std::u16string error;
  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  TakeMessages();

  // The first reply is cut mid-body and the second is whole; they answer the two requests in
  // order.
  service_->SetReplies("register/verifycode.json",
                       {Reply::Json(200, nlohmann::json::object()).CutMidBody(),
                        Reply::Json(200, nlohmann::json::object())});
  EXPECT_FALSE(service()->RequestVerifyCode(mobile, &error));
  // A transport failure here gets a text of the service's own rather than an empty error.
  EXPECT_EQ(u"网络链接失败", error);
  // A failed request does not start the wait.
  EXPECT_FALSE(service()->waiting_verify_code());
  ASSERT_TRUE(service()->RequestVerifyCode(mobile, &error));
  // The second, successful request is signed with the guest's token.
  EXPECT_EQ(GuestAccount().token, service_->RequestsTo("register/verifycode.json")[1].token);
  EXPECT_EQ(Messages({{kMsgVerifyCodeStateChanged, 1}}), TakeMessages());
  // The wait, the phone number and the user name, now the mobile, are all saved for the next
  // start.
  EXPECT_EQ("1", Setting("IS_WAITING_VERIFY_CODE"));
  EXPECT_EQ("13700000003", Setting("PHONE_NUMBER"));
  EXPECT_EQ("13700000003", Setting("WUZO_USERNAME"));

  EndProcess();
  EXPECT_EQ(0, wuzo_testing::RunChild("waiting_for_code", {}, {{"WUZO_PROGRAM_DIR", Folder()}}));
  EXPECT_TRUE(service_->RequestsTo("user/login.json").empty());
  StartProcess();

  // The first create is refused with an error reply, the second accepted.
  service_->SetReplies("register/create.json",
                       {Reply::Error("验证码错误"), Reply::Json(200, nlohmann::json::object())});
  EXPECT_TRUE(service()->waiting_verify_code());
  TakeMessages();
  // Gender 7 is outside 1 and 2, so it is sent as 1 (checked at the end).
  EXPECT_FALSE(service()->ActivateAccount(u"丙", u"0000", mobile, u"pw", 7, &error));
  EXPECT_EQ(u"验证码错误", error);
  // Even the refusal ends the wait, announced with wParam 0 and saved as "0".
  EXPECT_FALSE(service()->waiting_verify_code());
  EXPECT_EQ(Messages({{kMsgVerifyCodeStateChanged, 0}}), TakeMessages());
  EXPECT_EQ("0", Setting("IS_WAITING_VERIFY_CODE"));
  EXPECT_TRUE(service()->ActivateAccount(u"丙", u"1234", mobile, u"pw", 2, &error));
  std::vector<fake_service::RecordedRequest> creates = service_->RequestsTo("register/create.json");
  ASSERT_EQ(2u, creates.size());
  // The first create carried the substituted gender 1, the second the given 2.
  EXPECT_EQ(1, nlohmann::json::parse(creates[0].body)["gender"]);
  EXPECT_EQ(2, nlohmann::json::parse(creates[1].body)["gender"]);
}

// A verify code the service did not send is nothing to wait for: the phone
// number is not taken and a login stays possible.
TEST_F(LoginServiceTest, AVerifyCodeRequestTheServiceRefusesWaitsForNothing) {
  const struct {
    const char* name;
    Reply reply;
    std::u16string error;
  } cases[] = {
      {"refused", Reply::Error("该手机号已注册"), u"该手机号已注册"},
      {"server error", Reply::Json(500, {{"error", "busy"}}), u""},
      {"not JSON", Reply::Raw(200, "<html>gateway</html>"), u""},
  };
  // Each case logs in as A first, then the verify-code request gets the scripted reply.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::u16string error;
    ASSERT_TRUE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
    TakeMessages();
    service_->SetReplies("register/verifycode.json", {c.reply});
    EXPECT_FALSE(service()->RequestVerifyCode(u"13700000005", &error));
    // A refusal passes the service's text through; a 500 or a non-JSON reply leaves the error
    // empty.
    EXPECT_EQ(c.error, error);
    EXPECT_FALSE(service()->waiting_verify_code());
    EXPECT_TRUE(TakeMessages().empty());
    // No row is written at all, not even a "0".
    EXPECT_EQ("<none>", Setting("IS_WAITING_VERIFY_CODE"));
    EXPECT_EQ("<none>", Setting("PHONE_NUMBER"));
    // The user name stays A's mobile, so a login stays possible.
    EXPECT_EQ(AccountA().mobile, Setting("WUZO_USERNAME"));
    EXPECT_EQ(u"", service()->phone_number());
  }
}

TEST_F(LoginServiceTest, GuestAccountIsCheckedBeforeTheEarlierOneGoesThenBound) {
  SeedEarlierAccount(AccountA().mobile);
  nlohmann::json no_token = AccountJson(GuestAccount());
  no_token.erase("oauth_token");
  nlohmann::json lf_secret = AccountJson(GuestAccount());
  lf_secret["oauth_token_secret"] = "secret\nguest";
  nlohmann::json zero_uid = AccountJson(GuestAccount());
  zero_uid["uid"] = 0;
  // The four scripted replies answer the four guest requests in order: three incomplete, then a
  // whole one.
  service_->SetReplies("register/exp.json",
                       {Reply::Json(200, no_token), Reply::Json(200, lf_secret),
                        Reply::Json(200, zero_uid), Reply::Json(200, AccountJson(GuestAccount()))});
  std::u16string error;
  // Each refused reply fails with the incomplete-login text before any reset hook runs, and the
  // state stays LOGOUT.
  for (int refused = 0; refused < 3; ++refused) {
    EXPECT_FALSE(service()->CreateGuestAccount(&error));
    EXPECT_EQ(kIncomplete, error);
    EXPECT_TRUE(TakeHookRuns().empty());
    EXPECT_EQ(LoginService::LOGOUT, service()->login_state());
  }

  ASSERT_TRUE(service()->CreateGuestAccount(&error));
  // The whole reply replaces account A, so the reset runs before the card fetch.
  EXPECT_EQ(kResetThenCard, TakeHookRuns());
  EXPECT_EQ(LoginService::LOGIN_ONLINE, service()->login_state());
  EXPECT_EQ(GuestAccount().uid, service()->user_id());
  // Status 0, since the profile kept none.
  EXPECT_EQ(0, service()->user_status());
  EXPECT_EQ(Messages({{kMsgLoginStateChanged, 2}}), TakeMessages());
  nlohmann::json guest_request = nlohmann::json::parse(service_->RequestsTo("register/exp.json")[3].body);
  // The fourth guest request, the accepted one, carried source 3.
  EXPECT_EQ(3, guest_request["source"]);

  service_->SetReplies("register/exp_create.json", {Reply::Json(200, nlohmann::json::object())});
  ASSERT_TRUE(service()->BindGuestMobile(u"13600000004", &error));
  // The bind is signed with the guest's token and carries the guest's uid.
  fake_service::RecordedRequest bind = service_->RequestsTo("register/exp_create.json")[0];
  EXPECT_EQ(GuestAccount().token, bind.token);
  EXPECT_EQ(GuestAccount().uid, nlohmann::json::parse(bind.body)["uid"].get<int64_t>());
  // The bound mobile becomes the user name in memory and in the settings, and LOGIN_ONLINE is
  // announced again.
  EXPECT_EQ(u"13600000004", service()->user_name());
  EXPECT_EQ("13600000004", Setting("WUZO_USERNAME"));
  EXPECT_EQ(Messages({{kMsgLoginStateChanged, 2}}), TakeMessages());

  // The status comes back as text "4" and is taken as the number 4; the real name is saved.
  service_->SetReplies("user/personal.json", {Reply::Json(200, {{"user_status", "4"}})});
  ASSERT_TRUE(service()->UpdatePersonalInfo(u"丁", u"pw-d", &error));
  EXPECT_EQ(4, service()->user_status());
  EXPECT_EQ("丁", Setting("WUZO_REALNAME"));
}

// With the key file unusable the new account's token cannot be stored
// protected: the older account's stored token must go, so that no later
// start restores it under the new user.
TEST_F(LoginServiceTest, TokenThatCannotBeStoredProtectedWipesTheOlderOne) {
  std::u16string error;
  ASSERT_TRUE(service()->Login(Mobile(AccountA()), Password(AccountA()), &error));
  ASSERT_NE("", Setting("WUZO_TOKEN"));
  const std::string key_file = Folder() + "/profile.key";
  // Mode 0644 makes the key file unusable to the service, so it can neither read nor write
  // protected values.
  ASSERT_EQ(0, chmod(key_file.c_str(), 0644));
  // A new start cannot read the token back, so it starts logged out.
  EndProcess();
  StartProcess();
  // The saved token of A cannot be read, so this start is logged out.
  ASSERT_EQ(LoginService::LOGOUT, service()->login_state());
  ASSERT_TRUE(service()->Login(Mobile(AccountB()), Password(AccountB()), &error));
  // The rows hold empty strings: A's protected token was overwritten even though B's could not be
  // stored.
  EXPECT_EQ("", Setting("WUZO_TOKEN"));
  EXPECT_EQ("", Setting("WUZO_TOKEN_SECRET"));
  // B's other login values are still saved.
  EXPECT_EQ("1002", Setting("WUZO_USERID"));

  // The key is usable again at the next start: still nothing to restore.
  ASSERT_EQ(0, chmod(key_file.c_str(), 0600));
  EndProcess();
  StartProcess();
  EXPECT_EQ(LoginService::LOGOUT, service()->login_state());
  // Neither A's token nor any token is restored, because the stored rows are empty.
  EXPECT_NE(AccountA().token, service()->GetOAuthToken()->token);
  EXPECT_EQ("", service()->GetOAuthToken()->token);
}

}  // namespace
