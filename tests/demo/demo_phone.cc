#include "demo/demo_phone.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/task.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/rest_json.h"
#include "demo/demo_seed.h"
#include "msg/chat_message.h"
#include "msg/msg_pump.h"
#include "platform/phone/contact_object_model.h"
#include "tools/database_install.h"

namespace demo {

namespace {

int Fail(const std::string& why, int code) {
  fprintf(stderr, "wuzo_demo: %s\n", why.c_str());
  return code;
}

// Writes a login of `account` that the login service restores at start.
bool SignIn(const nlohmann::json& account) {
  Profile* profile = Profile::GetInstance();
  profile->SetInt(profile_key::WUZO_AUTOLOGIN, 1);
  profile->SetInt64(profile_key::WUZO_USERID, account.value("uid", int64_t{0}));
  profile->SetString(profile_key::WUZO_REALNAME, UTF8ToWide(account.value("name", "")));
  // As a login of the account leaves them: its mobile number as the user
  // name and its status (a registered account's shows no upgrade offer).
  profile->SetString(profile_key::WUZO_USERNAME, UTF8ToWide(account.value("mobile", "")));
  profile->SetInt64(profile_key::WUZO_USER_STATUS,
                    std::strtoll(account.value("status", "0").c_str(), nullptr, 10));
  profile->SetString(profile_key::WUZO_QUEUE_NAME, UTF8ToWide(account.value("qname", "")));
  return profile->SetProtectedString(profile_key::WUZO_TOKEN,
                                     UTF8ToWide(account.value("oauth_token", ""))) &&
         profile->SetProtectedString(profile_key::WUZO_TOKEN_SECRET,
                                     UTF8ToWide(account.value("oauth_token_secret", "")));
}

// A phone logged in as an account that the demo service refuses (its state
// was put aside or removed, and the account with it) would stay logged in
// with every request and the broker's login refused, and nothing to tell the
// user why: such a login is ended and the user told, so the phone opens the
// login page. A service that does not answer tells nothing; the login stays.
void EndRefusedLogin(const std::string& folder) {
  LoginService* login = LoginService::GetInstance();
  if (login->login_state() == LoginService::LOGOUT) return;
  std::string reply;
  int status = 0;
  contact::PostSignedJson(u"user/show.json", DictionaryValue(), &reply, &status);
  if (status != 401) return;
  const std::string mobile = WideToUTF8(login->user_name());
  const std::string who = WideToUTF8(login->GetRealName()) + " (" +
                          (mobile.empty() ? "" : mobile + ", ") + "uid " +
                          std::to_string(login->user_id()) + ")";
  login->Logout();
  printf("the phone in %s was logged in as %s, an account the demo service does not have "
         "(any more): it is logged out now and must log in again\n",
         folder.c_str(), who.c_str());
  fflush(stdout);
}

// Answers the texts, pictures and voice clips of others, one task per answer so that sending
// never runs inside the pump's notification.
class Answerer : public MsgPumpObserver {
 public:
  explicit Answerer(int64_t own_uid) : own_uid_(own_uid) {}

  void OnMessage(const ChatMessage& message) override {
    if (!message.is_new || message.sender_id == own_uid_) return;
    std::u16string answer;
    if (message.file_type == CHAT_FILE_TEXT)
      answer = u"收到：" + message.content;
    else if (message.file_type == CHAT_FILE_PICTURE)
      answer = u"收到图片";
    else if (message.file_type == CHAT_FILE_VOICE)
      answer = u"收到语音";
    else
      return;
    pending_.emplace_back(UTF8ToWide(std::to_string(message.sender_id)), answer);
    base::MessageLoop::current()->PostTask(FROM_HERE, new SendTask(this));
  }
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override {}
  void OnSendTimeout(const std::u16string&) override {}

 private:
  class SendTask : public base::Task {
   public:
    explicit SendTask(Answerer* answerer) : answerer_(answerer) {}
    void Run() override { answerer_->SendOne(); }

   private:
    Answerer* answerer_;
  };

  void SendOne() {
    if (pending_.empty()) return;
    auto [to, text] = std::move(pending_.front());
    pending_.pop_front();
    std::u16string id;
    MsgPump::NewMessageId(&id);
    MsgPump::GetInstance()->SendMessage(to, text, CHAT_FILE_TEXT, u"", id);
  }

  const int64_t own_uid_;
  std::deque<std::pair<std::u16string, std::u16string>> pending_;
};

}  // namespace

int PrepareFolder(const FolderOptions& options) {
  setenv("WUZO_PROGRAM_DIR", options.folder.c_str(), 1);
  if (!tools::InstallDatabases(options.folder, nullptr))
    return Fail("no databases in " + options.folder, 1);
  base::AtExitManager at_exit;
  Profile* profile = Profile::GetInstance();
  profile->SetString(profile_key::WUZO_SERVER_URL, UTF8ToWide(options.server_url));
  if (!options.mq_host.empty()) {
    profile->SetString(profile_key::WUZO_MQ_HOST, UTF8ToWide(options.mq_host));
    profile->SetInt(profile_key::WUZO_MQ_PORT, options.mq_port);
  }
  if (options.sign_in.empty()) {
    EndRefusedLogin(options.folder);
    return 0;
  }
  nlohmann::json seed;
  std::string error;
  if (!ReadSeed(options.seed_path, &seed, &error)) return Fail(error, 2);
  const nlohmann::json* account = FindAccount(seed, options.sign_in);
  if (!account) return Fail("no demo account " + options.sign_in, 2);
  return SignIn(*account) ? 0 : Fail("the login could not be stored", 1);
}

int AddPhoneContact(const std::string& folder, const std::string& name,
                    const std::string& mobile) {
  // The phone's own property ids of the two fields.
  const CEPROPID kFirstName = 0x0082001F;
  const CEPROPID kMobile = 0x0096001F;
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Fail("no program folder " + folder, 2);
  setenv("WUZO_PROGRAM_DIR", folder.c_str(), 1);
  std::unique_ptr<platform::PoomApplication> phone;
  std::unique_ptr<platform::PoomContact> item;
  if (FAILED(platform::PoomApplication::Create(&phone)) || FAILED(phone->Logon(nullptr)) ||
      FAILED(phone->CreateContact(&item)) || FAILED(item->PutText(kFirstName, UTF8ToWide(name))) ||
      FAILED(item->PutText(kMobile, UTF8ToWide(mobile))) || FAILED(item->Save())) {
    return Fail("the contact cannot be added to " + platform::PhoneContactStorePath(), 1);
  }
  phone->Logoff();
  return 0;
}

int RunPeer(const std::string& folder, const std::string& greet) {
  setenv("WUZO_PROGRAM_DIR", folder.c_str(), 1);
  base::AtExitManager at_exit;
  base::MessageLoopForUI loop;
  LoginService* login = LoginService::GetInstance();
  if (login->login_state() == LoginService::LOGOUT) return Fail(folder + " is not signed in", 2);
  Answerer answerer(login->user_id());
  MsgPump* pump = MsgPump::GetInstance();
  pump->AddObserver(&answerer);
  if (!pump->Start()) return Fail("the messaging pump did not start", 1);
  const std::u16string name = Profile::GetInstance()->GetString(profile_key::WUZO_REALNAME);
  if (!greet.empty()) {
    std::u16string id;
    MsgPump::NewMessageId(&id);
    pump->SendMessage(UTF8ToWide(greet), u"你好，我是" + name + u"。发条消息给我吧！",
                      CHAT_FILE_TEXT, u"", id);
  }
  printf("wuzo_demo: the phone of %s answers its messages\n",
         WideToUTF8(name).c_str());
  fflush(stdout);
  loop.Run();
  return 0;
}

}  // namespace demo
