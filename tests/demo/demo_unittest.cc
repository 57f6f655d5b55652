// The demo as scripts/run.sh starts it, with real processes: a folder made
// ready for the demo service logs in with the demo account's password and
// the program's sync mode brings in the account's address book; the
// demo service registers its accounts with the test broker, a folder made
// ready for the second demo account runs the scripted phone, and a message
// from the first demo account to it is answered.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/message_loop.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "contact/contact_manager.h"
#include "contact/rest_json.h"
#include "contact/media_upload.h"
#include "contact/uid_lookup.h"
#include "broker/test_broker.h"
#include "demo/demo_process.h"
#include "contact/sync_window_recorder.h"
#include "gtest/gtest.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"
#include "platform/windows.h"
#include "shell/program_arguments.h"
#include "shell/subsystem_hooks.h"
#include "utils/device_services.h"
#include "testing/child_process.h"
#include "testing/test_source_dir.h"
#include "testing/test_time.h"

namespace {

const int kStartMs = wuzo_testing::StretchedMs(30000);
const int kAnswerMs = wuzo_testing::StretchedMs(60000);
constexpr int64_t kDemoUid = 20001;
constexpr int64_t kPeerUid = 20002;

std::string SeedPath() { return wuzo_testing::TestSourceDir() + "/tests/demo/demo_seed.json"; }

class Collector : public MsgPumpObserver {
 public:
  void OnMessage(const ChatMessage& message) override {
    if (message.sender_id == kPeerUid && message.is_new) answers.push_back(message.content);
  }
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override {}
  void OnSendTimeout(const std::u16string&) override {}
  std::vector<std::u16string> answers;
};

using demo::DemoProcess;

class DemoTest : public msg_testing::LoggedInPhoneTest {
 protected:
  // Starts the demo service; its URL, or empty.
  static std::string StartService(DemoProcess* service) { return service->ServerUrl(kStartMs); }

  // Starts the demo service and readies the test's folder for it, as the
  // run script does; the service runs until the test ends.
  void StartServiceAndFolder() {
    service_ = std::make_unique<DemoProcess>(
        std::vector<std::string>{"service", "--seed=" + SeedPath()});
    server_url_ = StartService(service_.get());
    ASSERT_FALSE(server_url_.empty());
    ASSERT_TRUE(ResetFolder());
    DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=" + server_url_});
    ASSERT_EQ(0, prepare.Wait());
  }

  std::unique_ptr<DemoProcess> service_;
  std::string server_url_;
};

// Runs the program's synchronisation `mode` ("sync" or "local_sync") for
// `recorder`'s window, serving what it reports; its exit code, -1 when it
// did not end in time.
long RunSyncMode(contact_testing::SyncWindowRecorder* recorder,
                 const std::u16string& mode = u"sync") {
  const std::u16string window =
      UTF8ToWide(std::to_string(reinterpret_cast<intptr_t>(recorder->window())));
  const std::u16string program = platform::PlatformPath(WUZO_PROGRAM);
  std::u16string line = shell::QuoteProgramArguments({mode, window});
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      nullptr, &info)) {
    return -2;
  }
  while (MsgWaitForMultipleObjects(1, &info.hProcess, FALSE, kAnswerMs, QS_ALLINPUT) ==
         WAIT_OBJECT_0 + 1)
    contact_testing::SyncWindowRecorder::Pump();
  DWORD code = 0;
  const bool ended = WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  contact_testing::SyncWindowRecorder::Pump();
  return ended ? static_cast<long>(code) : -1;
}

TEST_F(DemoTest, APreparedFolderLogsInWithTheDemoPasswordAndSynchronisesItsContacts) {
  ASSERT_NO_FATAL_FAILURE(StartServiceAndFolder());
  base::AtExitManager at_exit;
  // As the program does first, in every mode.
  shell::RegisterSubsystemHooks();
  LoginService* login = LoginService::GetInstance();
  EXPECT_EQ(LoginService::LOGOUT, login->login_state());
  std::u16string error;
  EXPECT_FALSE(login->Login(u"13800000001", u"wrong", &error));
  EXPECT_TRUE(login->Login(u"13800000001", u"demo1234", &error)) << WideToUTF8(error);
  EXPECT_EQ(LoginService::LOGIN_ONLINE, login->login_state());
  EXPECT_EQ(kDemoUid, login->user_id());

  contact_testing::SyncWindowRecorder recorder;
  EXPECT_EQ(0, RunSyncMode(&recorder));
  ASSERT_FALSE(recorder.seen().empty());
  EXPECT_EQ("end 0", recorder.seen().back());
  sql::Statement count(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
      "SELECT count(*) FROM contact"));
  ASSERT_TRUE(count.Step());
  EXPECT_EQ(4, count.ColumnInt64(0));

  // A contact with a demo account's mobile number is that account on the
  // service, so a new conversation with it can start; the others are no one.
  sql::Statement ids(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
      "SELECT contact_id FROM contact WHERE delete_state=0"));
  std::map<std::string, int64_t> uids;
  contact::ContactManager manager;
  while (ids.Step()) {
    ContactWithData person;
    person.contact_id_ = ids.ColumnInt64(0);
    EXPECT_TRUE(contact::LookUpUid(&manager, &person));
    uids[WideToUTF8(person.GetDisplayName())] = person.uid_;
  }
  EXPECT_EQ((std::map<std::string, int64_t>{
                {"小明", kPeerUid}, {"张三", 0}, {"李四", 0}, {"王芳", 0}}),
            uids);
}

// A contact added to the phone's address book as the README says is in the
// program's contacts after its local synchronisation, which each start of
// the program runs.
TEST_F(DemoTest, AContactAddedToThePhoneIsTakenUpByTheLocalSync) {
  ASSERT_TRUE(ResetFolder());
  DemoProcess add({"contact", "--folder=" + Folder(), "--name=钱七", "--mobile=13900000007"});
  ASSERT_EQ(0, add.Wait());
  DemoProcess nowhere(
      {"contact", "--folder=" + Folder() + "/none", "--name=钱七", "--mobile=13900000007"});
  EXPECT_EQ(2, nowhere.Wait());
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/none"));

  base::AtExitManager at_exit;
  contact_testing::SyncWindowRecorder recorder;
  EXPECT_EQ(0, RunSyncMode(&recorder, u"local_sync"));
  ASSERT_FALSE(recorder.seen().empty());
  EXPECT_EQ("done 0:1", recorder.seen().back());
  sql::Statement rows(Profile::GetInstance()->GetContactDatabase()->GetUniqueStatement(
      "SELECT first_name, label, value FROM contact JOIN data USING (contact_id) "
      "WHERE delete_state=0"));
  std::vector<std::string> found;
  while (rows.Step())
    found.push_back(rows.ColumnString(0) + " " + rows.ColumnString(1) + " " + rows.ColumnString(2));
  EXPECT_EQ(std::vector<std::string>{"钱七 CELL 13900000007"}, found);
}

// A picture and a voice clip sent in a chat go up to the demo service first.
TEST_F(DemoTest, TheDemoServiceTakesPicturesAndVoiceClips) {
  ASSERT_NO_FATAL_FAILURE(StartServiceAndFolder());
  base::AtExitManager at_exit;
  std::u16string error;
  ASSERT_TRUE(LoginService::GetInstance()->Login(u"13800000001", u"demo1234", &error))
      << WideToUTF8(error);
  // Larger than one chunk, so the upload takes several requests.
  std::vector<uint8_t> bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 >> 2);
  int64_t photo_id = 0, clip_id = 0;
  std::u16string photo_url, clip_url;
  EXPECT_TRUE(UploadPhoto(bytes, 0, &photo_id, &photo_url));
  EXPECT_TRUE(UploadAudio(bytes, &clip_id, &clip_url));
  EXPECT_EQ(0u, photo_url.find(UTF8ToWide(server_url_)));
  EXPECT_EQ(0u, clip_url.find(UTF8ToWide(server_url_)));
}

// A second phone starts signed in as its account, a registered one, as a
// login of it on the login page leaves it.
TEST_F(DemoTest, AFolderSignedInAsADemoAccountRestoresItsLogin) {
  ASSERT_TRUE(ResetFolder());
  DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=http://127.0.0.1:1/",
                       "--seed=" + SeedPath(), "--sign-in=13800000002"});
  ASSERT_EQ(0, prepare.Wait());
  base::AtExitManager at_exit;
  LoginService* login = LoginService::GetInstance();
  EXPECT_EQ(LoginService::LOGIN_RESTORED, login->login_state());
  EXPECT_EQ(kPeerUid, login->user_id());
  EXPECT_EQ(3, login->user_status());
  EXPECT_EQ(u"小明", Profile::GetInstance()->GetString(profile_key::WUZO_REALNAME));
  EXPECT_EQ(u"13800000002", Profile::GetInstance()->GetString(profile_key::WUZO_USERNAME));
}

// The JSON object in the file at `path`; an empty one when there is none.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  return json.is_object() ? json : nlohmann::json::object();
}

// Puts a contact named 钱七 in the logged-in account's address book, as the
// program's sync does.
bool UploadContact() {
  DictionaryValue body;
  ListValue* data = new ListValue;
  body.Set(u"data", data);
  DictionaryValue* contact = new DictionaryValue;
  contact->SetString(u"family_name", std::string("钱"));
  contact->SetString(u"given_name", std::string("七"));
  data->Append(contact);
  std::string reply;
  int status = 0;
  return contact::PostSignedJson(u"contact/create_batch.json", body, &reply, &status) &&
         status == 200;
}

// A newcomer on the demo, in a process of its own as a run of the program
// is: a guest registers the number argv[1] with the password argv[2] the way
// the registration page does (a code by SMS, read from the phone's inbox), logs
// in with it and puts a contact in the new account's address book. Exit
// code 0, or the step that failed.
WUZO_CHILD_MAIN(demo_newcomer) {
  if (argc < 3) return 2;
  const std::u16string mobile = UTF8ToWide(argv[1]);
  const std::u16string password = UTF8ToWide(argv[2]);
  base::AtExitManager at_exit;
  shell::RegisterSubsystemHooks();
  LoginService* login = LoginService::GetInstance();
  std::u16string error;
  // The registration is opened from a guest's settings.
  if (!login->CreateGuestAccount(&error)) return 9;
  const base::Time asked = base::Time::Now();
  if (!login->RequestVerifyCode(mobile, &error)) return 10;
  std::u16string code;
  utils::ReadVerifyCodeFromSms(asked, &code, u"[0-9]{6}");
  if (code.empty()) return 11;
  if (!login->ActivateAccount(u"赵六", code, mobile, password, 1, &error)) return 12;
  if (!login->Login(mobile, password, &error)) return 13;
  return UploadContact() ? 0 : 14;
}

// The text of the file at `path`; empty when there is none.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An account as an earlier run keeps it.
const char kKept[] =
    R"({"uid": 30001, "mobile": "13900000009", "password": "zhao6666", "name": "赵六",)"
    R"( "status": "3", "oauth_token": "t-30001", "oauth_token_secret": "s-30001",)"
    R"( "qname": "queue-30001"})";

// A state file the service cannot read, whatever is wrong with it, holds
// back no later run: it is put aside, the service says so and starts
// afresh, with the seed's accounts and address books alone.
TEST_F(DemoTest, ADamagedStateIsPutAsideAndTheDemoStartsAfresh) {
  const std::string kDamaged[] = {
      R"({"accounts": [)",
      R"([])",
      R"({"accounts": [{"uid": "x"}]})",
      R"({"accounts": 5})",
      R"({"accounts": [{"mobile": "13900000009"}]})",
      R"({"accounts": [)" + std::string(kKept) + R"(], "address_books": []})",
      R"({"address_books": {"contacts": []}})",
      R"({"address_books": {"contacts": {"30001": {}}}})",
      R"({"address_books": {"contacts": {"x": []}}})",
      R"({"address_books": {"contacts": {"30001": [{"given_name": "七"}]}}})",
      R"({"address_books": {"contacts": {"30001": [{"id": "7"}]}}})",
      R"({"address_books": {"contacts": {"30001": [{"id": 7, "modified_at": "x"}]}}})",
      R"({"address_books": {"next_id": "7"}})",
      R"({"accounts": [)" + std::string(kKept) + R"(], "address_books": {"card_updates": []}})",
      R"({"registration": []})",
      R"({"registration": {"guest_passwords": []}})",
      R"({"registration": {"guest_passwords": {"13900000009": "123456"}}})",
      R"({"registration": {"guest_passwords": {"13900000009": {"token": "t-30001"}}}})",
      R"({"registration": {"guest_passwords": {"13900000009": {"token": 7, "password": "1"}}}})",
      R"({"registration": {"verify_codes": {"13900000009": 123456}}})",
  };
  const std::string state = Folder() + "/demo_service.json";
  const std::string errors = Folder() + "/errors.txt";
  for (const std::string& text : kDamaged) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ResetFolder());
    std::ofstream(state) << text;
    DemoProcess service({"service", "--seed=" + SeedPath(), "--state=" + state}, {}, errors);
    EXPECT_FALSE(StartService(&service).empty());
    ASSERT_TRUE(service.Signal(SIGTERM));
    EXPECT_EQ(0, service.Wait());
    EXPECT_EQ(text, ReadText(state + ".damaged"));
    EXPECT_NE(std::string::npos, ReadText(errors).find("put aside as " + state + ".damaged"))
        << ReadText(errors);
    const nlohmann::json fresh = ReadJson(state);
    EXPECT_EQ(nlohmann::json::array(), fresh["accounts"]);
    EXPECT_EQ(4u, fresh["address_books"]["contacts"]["20001"].size());
  }
  // A second damaged state is put aside beside the first, which stays.
  std::ofstream(state) << "{";
  DemoProcess service({"service", "--seed=" + SeedPath(), "--state=" + state});
  EXPECT_FALSE(StartService(&service).empty());
  EXPECT_EQ(kDamaged[std::size(kDamaged) - 1], ReadText(state + ".damaged"));
  EXPECT_EQ("{", ReadText(state + ".damaged.2"));
}

// The state of an older release, written before the service kept the
// registrations under way (and, older still, the address books), is taken
// as it is.
TEST_F(DemoTest, AStateOfAnOlderReleaseIsTaken) {
  ASSERT_TRUE(ResetFolder());
  const std::string state = Folder() + "/demo_service.json";
  std::ofstream(state) << R"({"accounts": [)" << kKept << "]}";
  DemoProcess service({"service", "--seed=" + SeedPath(), "--state=" + state});
  const std::string url = StartService(&service);
  ASSERT_FALSE(url.empty());
  DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=" + url});
  ASSERT_EQ(0, prepare.Wait());
  EXPECT_FALSE(std::filesystem::exists(state + ".damaged"));
  base::AtExitManager at_exit;
  std::u16string error;
  EXPECT_TRUE(LoginService::GetInstance()->Login(u"13900000009", u"zhao6666", &error))
      << WideToUTF8(error);
}

// The account of `uid` in the state file at `path`; an empty object when
// there is none.
nlohmann::json KeptAccount(const std::string& path, int64_t uid) {
  for (const nlohmann::json& account : ReadJson(path).value("accounts", nlohmann::json::array()))
    if (account.value("uid", int64_t{0}) == uid) return account;
  return nlohmann::json::object();
}

// What the demo service changes is in its state file as soon as the request
// that changed it is answered, with the service still running: each step
// of a guest's registration as the program makes it, and a contact sent up.
// A hang-up, as a closed terminal sends, then ends the service in order.
TEST_F(DemoTest, EachChangeIsKeptOnceItIsAnsweredAndAHangUpEndsTheServiceInOrder) {
  ASSERT_TRUE(ResetFolder());
  const std::string state = Folder() + "/demo_service.json";
  // The service's SMS go to this phone.
  DemoProcess service({"service", "--seed=" + SeedPath(), "--state=" + state},
                      {"WUZO_PROGRAM_DIR=" + Folder()});
  const std::string url = StartService(&service);
  ASSERT_FALSE(url.empty());
  DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=" + url});
  ASSERT_EQ(0, prepare.Wait());
  base::AtExitManager at_exit;
  shell::RegisterSubsystemHooks();
  LoginService* login = LoginService::GetInstance();
  std::u16string error;
  std::u16string sms_password;
  const auto kept = [&] { return KeptAccount(state, login->user_id()); };
  const struct {
    const char* change;
    std::function<bool()> make;
    std::function<void()> check;
  } kSteps[] = {
      {"a guest account", [&] { return login->CreateGuestAccount(&error); },
       [&] { EXPECT_EQ("0", kept().value("status", "")); }},
      {"its mobile number, with the password the SMS brought",
       [&] {
         const base::Time asked = base::Time::Now();
         if (!login->BindGuestMobile(u"13900000009", &error)) return false;
         utils::ReadVerifyCodeFromSms(asked, &sms_password, u"[0-9]{6}");
         return !sms_password.empty() &&
                login->VerifyGuestMobile(u"13900000009", sms_password, &error);
       },
       [&] {
         EXPECT_EQ("13900000009", kept().value("mobile", ""));
         EXPECT_EQ(WideToUTF8(sms_password), kept().value("password", ""));
         EXPECT_EQ("1", kept().value("status", ""));
       }},
      {"its profile", [&] { return login->UpdatePersonalInfo(u"赵六", u"zhao6666", &error); },
       [&] {
         EXPECT_EQ("赵六", kept().value("name", ""));
         EXPECT_EQ("zhao6666", kept().value("password", ""));
         EXPECT_EQ("3", kept().value("status", ""));
       }},
      {"a contact sent up", UploadContact,
       [&] {
         const nlohmann::json book = ReadJson(state)["address_books"]["contacts"].value(
             std::to_string(login->user_id()), nlohmann::json());
         EXPECT_NE(std::string::npos, book.dump().find("七")) << book.dump();
       }},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.change);
    ASSERT_TRUE(step.make()) << WideToUTF8(error);
    step.check();
  }
  const std::string answered = ReadText(state);
  ASSERT_TRUE(service.Signal(SIGHUP));
  EXPECT_EQ(0, service.Wait());
  EXPECT_EQ(answered, ReadText(state));
}

// A registration under way outlives the demo service's run however that run
// ends: the password or verify code an SMS brought before it ended still
// registers once the service is started again on its state, as the next run
// of the demo does. The state file holding them is its owner's alone.
TEST_F(DemoTest, ARegistrationUnderWayOutlivesTheEndOfTheService) {
  const struct {
    const char* name;
    int signal;
    int exit_code;
  } kEnds[] = {{"the run's end", SIGTERM, 0},
               {"Ctrl+C", SIGINT, 0},
               {"a closed terminal", SIGHUP, 0},
               {"a kill", SIGKILL, 128 + SIGKILL}};
  const std::u16string kMobile = u"13900000009";
  const std::u16string kPassword = u"zhao6666";
  LoginService* login = nullptr;
  std::u16string error;
  // Each registration from a guest, in two steps: the SMS asked for, and
  // the secret it brought used.
  const struct {
    const char* name;
    bool (LoginService::*ask)(const std::u16string& mobile, std::u16string* error);
    std::function<bool(const std::u16string& secret)> use;
  } kRegistrations[] = {
      {"the password for the guest's mobile number", &LoginService::BindGuestMobile,
       [&](const std::u16string& secret) {
         return login->VerifyGuestMobile(kMobile, secret, &error) && login->user_status() == 1;
       }},
      {"the verify code of a new account", &LoginService::RequestVerifyCode,
       [&](const std::u16string& secret) {
         return login->ActivateAccount(u"赵六", secret, kMobile, kPassword, 1, &error) &&
                login->Logout() && login->Login(kMobile, kPassword, &error);
       }},
  };
  const std::string state = Folder() + "/demo_service.json";
  const std::vector<std::string> service_args = {"service", "--seed=" + SeedPath(),
                                                 "--state=" + state};
  // The service's SMS go to this phone.
  const std::vector<std::string> service_env = {"WUZO_PROGRAM_DIR=" + Folder()};
  // Starts `service` and points the phone's folder at it.
  const auto start = [&](DemoProcess* service) {
    const std::string url = StartService(service);
    if (url.empty()) return false;
    DemoProcess folder({"folder", "--folder=" + Folder(), "--server=" + url});
    return folder.Wait() == 0;
  };
  for (const auto& end : kEnds) {
    for (const auto& registration : kRegistrations) {
      SCOPED_TRACE(std::string(registration.name) + ", ended by " + end.name);
      ASSERT_TRUE(ResetFolder());
      std::u16string secret;
      {
        DemoProcess service(service_args, service_env);
        ASSERT_TRUE(start(&service));
        {
          base::AtExitManager at_exit;
          shell::RegisterSubsystemHooks();
          login = LoginService::GetInstance();
          ASSERT_TRUE(login->CreateGuestAccount(&error)) << WideToUTF8(error);
          const base::Time asked = base::Time::Now();
          ASSERT_TRUE((login->*registration.ask)(kMobile, &error)) << WideToUTF8(error);
          utils::ReadVerifyCodeFromSms(asked, &secret, u"[0-9]{6}");
          ASSERT_FALSE(secret.empty());
        }
        ASSERT_TRUE(service.Signal(end.signal));
        EXPECT_EQ(end.exit_code, service.Wait());
      }
      EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                std::filesystem::status(state).permissions());
      DemoProcess service(service_args, service_env);
      ASSERT_TRUE(start(&service));
      base::AtExitManager at_exit;
      shell::RegisterSubsystemHooks();
      login = LoginService::GetInstance();
      EXPECT_TRUE(registration.use(secret)) << WideToUTF8(error);
    }
  }
}

// A phone logged in as an account the demo service no longer has (its state
// was put aside as damaged) is logged out when its folder is made ready for
// the service, and the user is told which account it was; a login the
// service knows, or one a service that does not answer cannot judge, stays.
TEST_F(DemoTest, APhoneLoggedInAsAnAccountTheDemoLostIsLoggedOutAndTheUserTold) {
  ASSERT_TRUE(ResetFolder());
  const std::string state = Folder() + "/demo_service.json";
  const std::vector<std::string> service_args = {"service", "--seed=" + SeedPath(),
                                                 "--state=" + state};
  const auto prepare = [&](const std::string& url, std::string* said) {
    DemoProcess folder({"folder", "--folder=" + Folder(), "--server=" + url});
    const int code = folder.Wait();
    *said = folder.ReadLine(kStartMs);
    return code;
  };
  const auto logged_in_as = [] {
    base::AtExitManager at_exit;
    LoginService* login = LoginService::GetInstance();
    return login->login_state() == LoginService::LOGOUT ? int64_t{0} : login->user_id();
  };
  int64_t guest = 0;
  std::string said;
  {
    DemoProcess service(service_args);
    const std::string url = StartService(&service);
    ASSERT_FALSE(url.empty());
    ASSERT_EQ(0, prepare(url, &said));
    base::AtExitManager at_exit;
    shell::RegisterSubsystemHooks();
    std::u16string error;
    ASSERT_TRUE(LoginService::GetInstance()->CreateGuestAccount(&error)) << WideToUTF8(error);
    guest = LoginService::GetInstance()->user_id();
  }
  std::ofstream(state, std::ios::app) << ",";
  DemoProcess service(service_args);
  const std::string url = StartService(&service);
  ASSERT_FALSE(url.empty());
  // A service that does not answer: the login stays, nothing is said.
  EXPECT_EQ(0, prepare("http://127.0.0.1:1/", &said));
  EXPECT_EQ("", said);
  EXPECT_EQ(guest, logged_in_as());
  EXPECT_EQ(0, prepare(url, &said));
  EXPECT_NE(std::string::npos, said.find("uid " + std::to_string(guest))) << said;
  EXPECT_NE(std::string::npos, said.find("must log in again")) << said;
  EXPECT_EQ(0, logged_in_as());
  // The demo account's login, which the service has, stays.
  {
    base::AtExitManager at_exit;
    shell::RegisterSubsystemHooks();
    std::u16string error;
    ASSERT_TRUE(LoginService::GetInstance()->Login(u"13800000001", u"demo1234", &error))
        << WideToUTF8(error);
  }
  EXPECT_EQ(0, prepare(url, &said));
  EXPECT_EQ("", said);
  EXPECT_EQ(kDemoUid, logged_in_as());
}

// What a guest registered in the demo yesterday has today: a demo service
// started again on the same state file (a new port, as each run has) takes
// the account's login, keeps its address book and gives newcomers uids of
// their own.
TEST_F(DemoTest, ADemoServiceStartedAgainOnItsStateKeepsTheRegisteredAccounts) {
  ASSERT_TRUE(ResetFolder());
  const std::string state = Folder() + "/demo_service.json";
  const std::vector<std::string> service_args = {"service", "--seed=" + SeedPath(),
                                                 "--state=" + state};
  {
    DemoProcess service(service_args);
    const std::string url = StartService(&service);
    ASSERT_FALSE(url.empty());
    DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=" + url});
    ASSERT_EQ(0, prepare.Wait());
    ASSERT_EQ(0, wuzo_testing::RunChild("demo_newcomer", {"13900000009", "zhao6666"}));
  }  // the run ends, and its service with it
  const nlohmann::json day_one = ReadJson(state)["address_books"]["contacts"];
  auto service = std::make_unique<DemoProcess>(service_args);
  const std::string url = StartService(service.get());
  ASSERT_FALSE(url.empty());
  DemoProcess prepare({"folder", "--folder=" + Folder(), "--server=" + url});
  ASSERT_EQ(0, prepare.Wait());
  // Today's newcomer is an account of its own, not yesterday's again.
  ASSERT_EQ(0, wuzo_testing::RunChild("demo_newcomer", {"13900000010", "sun88888"}));
  base::AtExitManager at_exit;
  shell::RegisterSubsystemHooks();
  LoginService* login = LoginService::GetInstance();
  std::u16string error;
  // Each login from a logged-out phone, as the login page makes it.
  login->ResetAccount();
  ASSERT_TRUE(login->Login(u"13900000010", u"sun88888", &error)) << WideToUTF8(error);
  const int64_t today = login->user_id();
  login->ResetAccount();
  EXPECT_FALSE(login->Login(u"13900000009", u"wrong", &error));
  login->ResetAccount();
  ASSERT_TRUE(login->Login(u"13900000009", u"zhao6666", &error)) << WideToUTF8(error);
  EXPECT_LT(30000, login->user_id());
  EXPECT_NE(today, login->user_id());
  // Every address book of the first day is still there, as it was, next to
  // today's: the service's own record of them after today's run.
  service.reset();
  const nlohmann::json today_state = ReadJson(state);
  ASSERT_TRUE(day_one.is_object());
  const nlohmann::json& books = today_state["address_books"]["contacts"];
  for (auto book = day_one.begin(); book != day_one.end(); ++book) {
    SCOPED_TRACE(book.key());
    EXPECT_EQ(book.value(), books.value(book.key(), nlohmann::json()));
  }
  // The day-one newcomer's contact among them.
  EXPECT_NE(std::string::npos, day_one.dump().find("七"));
  EXPECT_LT(day_one.size(), books.size());
  // Each account of the two days (a guest and its registration a day) has
  // a uid of its own.
  std::set<int64_t> uids;
  for (const nlohmann::json& account : today_state["accounts"])
    EXPECT_TRUE(uids.insert(account.value("uid", int64_t{0})).second) << account.dump();
  EXPECT_EQ(4u, uids.size());
}

TEST_F(DemoTest, TheScriptedPhoneAnswersTheDemoAccount) {
  REQUIRE_TEST_BROKER();
  DemoProcess service({"service", "--seed=" + SeedPath()});
  const std::string server_url = StartService(&service);
  ASSERT_FALSE(server_url.empty());

  const std::string host = broker_testing::TestBroker::Host();
  const std::string port = std::to_string(broker_testing::TestBroker::Port());
  platform::ScopedTestFolder peer_folder;
  DemoProcess prepare({"folder", "--folder=" + peer_folder.Native(), "--server=" + server_url,
                       "--mq-host=" + host, "--mq-port=" + port, "--seed=" + SeedPath(),
                       "--sign-in=13800000002"});
  ASSERT_EQ(0, prepare.Wait());
  DemoProcess peer({"peer", "--folder=" + peer_folder.Native()});
  ASSERT_NE(std::string::npos, peer.ReadLine(kStartMs).find("answers"));

  msg_testing::Owner demo;
  demo.uid = kDemoUid;
  demo.token = "demo-token-20001";
  demo.secret = "demo-secret-20001";
  demo.qname = "demo-queue-20001";
  demo.real_name = u"演示用户";
  ASSERT_NO_FATAL_FAILURE(LogIn(demo, host, broker_testing::TestBroker::Port()));
  base::MessageLoopForUI loop;
  Collector collector;
  MsgPump* pump = MsgPump::GetInstance();
  pump->AddObserver(&collector);
  ASSERT_TRUE(pump->Start());
  std::u16string id;
  MsgPump::NewMessageId(&id);
  pump->SendMessage(u"20002", u"你好", CHAT_FILE_TEXT, u"", id);
  // The broker is shared by the whole run: answers to messages an earlier
  // test left for 小明 (one whose phone was ended mid-walk) may come first.
  const auto answered = [&] {
    return std::find(collector.answers.begin(), collector.answers.end(), u"收到：你好") !=
           collector.answers.end();
  };
  EXPECT_TRUE(msg_testing::RunLoopUntil(&loop, answered, kAnswerMs));
  pump->RemoveObserver(&collector);
  pump->Stop();
}

}  // namespace
