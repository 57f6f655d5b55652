#include "demo/demo_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <httplib.h>

#include "broker/test_broker.h"
#include "demo/demo_seed.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/fake_service.h"
#include "fake_service/feed_endpoints.h"
#include "fake_service/message_history.h"
#include "fake_service/registration_endpoints.h"
#include "fake_service/stop_signals.h"
#include "fake_service/upload_store.h"
#include "base/utf_string_conversions.h"
#include "http/oauth.h"
#include "platform/phone/phone_sms.h"
#include "platform/windows.h"
#include "utils/device_services.h"

namespace demo {

namespace {

// Gives an account to the broker's log-in checks, so the phones that log in
// as it may use the broker, and makes its queue durable, as the service does
// at registration: a message to an account that has not logged in yet waits
// there, through a restart of the broker too.
bool RegisterWithBroker(const std::string& auth_url, const fake_service::Account& account) {
  broker_testing::BrokerIdentity identity;
  identity.token = account.token;
  identity.secret = account.token_secret;
  identity.uid = account.uid;
  identity.qname = account.qname;
  httplib::Client client(auth_url);
  nlohmann::json body = {{"token", identity.token},
                         {"secret", identity.secret},
                         {"uid", identity.uid},
                         {"qname", identity.qname}};
  auto reply = client.Post("/accounts", body.dump(), "application/json");
  if (!reply || reply->status != 200) {
    fprintf(stderr, "wuzo_demo: the broker's auth service at %s refused an account\n",
            auth_url.c_str());
    return false;
  }
  broker_testing::BrokerPeer queue_maker;
  if (!queue_maker.Connect(identity.token, identity.secret) || !queue_maker.Bind(identity)) {
    fprintf(stderr, "wuzo_demo: no queue for account %lld on the broker: %s\n",
            static_cast<long long>(identity.uid), queue_maker.error().c_str());
    return false;
  }
  return true;
}

// The service's SMS reach the phone whose folder the service was started
// with ($WUZO_PROGRAM_DIR), as its network would: into its SMS inbox, from
// the service's sender number.
void DeliverToPhone(const std::string& mobile, const std::string& text) {
  SYSTEMTIME system = {};
  GetSystemTime(&system);
  platform::SmsMessage sms;
  SystemTimeToFileTime(&system, &sms.delivery_time);
  sms.sender_name = u"wuzo";
  sms.sender_address = utils::kVerifyCodeSenders[0];
  sms.subject = UTF8ToWide(text);
  if (!platform::DeliverSms(sms))
    fprintf(stderr, "wuzo_demo: the SMS to %s cannot be delivered\n", mobile.c_str());
}

// An account as the seed writes it (FakeService::LoadSeed reads it back).
nlohmann::json SeedAccount(const fake_service::Account& account) {
  nlohmann::json out = {{"zone_code", account.zone_code},
                        {"mobile", account.mobile},
                        {"password", account.password},
                        {"uid", account.uid},
                        {"name", account.name},
                        {"avatar", account.avatar},
                        {"oauth_token", account.token},
                        {"oauth_token_secret", account.token_secret},
                        {"qname", account.qname},
                        {"status", account.status}};
  if (!account.card.is_null()) out["card"] = account.card;
  return out;
}

// The state file of an earlier run into `state`: an empty object when there
// is none. False when there is one that is not a JSON object.
bool ReadState(const std::string& path, nlohmann::json* state) {
  *state = nlohmann::json::object();
  if (path.empty()) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  nlohmann::json read = nlohmann::json::parse(in, nullptr, false);
  if (!read.is_object()) return false;
  *state = std::move(read);
  return true;
}

// A state file that cannot be read is put aside under a name of its own
// (an earlier one put aside stays) and said on standard error; the demo
// then starts afresh rather than refuse every run.
void PutAside(const std::string& path, const std::string& why) {
  std::string aside = path + ".damaged";
  for (int n = 2; std::filesystem::exists(aside); ++n)
    aside = path + ".damaged." + std::to_string(n);
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    fprintf(stderr, "wuzo_demo: %s cannot be read as the demo service's state (%s), nor put aside\n",
            path.c_str(), why.c_str());
    return;
  }
  fprintf(stderr,
          "wuzo_demo: %s cannot be read as the demo service's state (%s); put aside as %s, "
          "the demo starts afresh\n",
          path.c_str(), why.c_str(), aside.c_str());
}

// The parts of the demo service, for one run.
struct Demo {
  explicit Demo(int64_t first_uid) : service(Options()), history(&service), uploads(&service),
                                     registration(first_uid, DeliverToPhone) {
    contacts.Install(&service);
    feed.Install(&service);
    registration.Install(&service);
  }

  // The phones sign with the program's own consumer.
  static fake_service::FakeServiceOptions Options() {
    const OAuthConsumer consumer = GetOAuthConsumer();
    fake_service::FakeServiceOptions options;
    options.consumer_key = consumer.key;
    options.consumer_secret = consumer.secret;
    return options;
  }

  fake_service::FakeService service;
  fake_service::ContactEndpoints contacts;
  fake_service::FeedEndpoints feed;
  fake_service::MessageHistory history;
  // Pictures and voice clips sent in a chat go up here first.
  fake_service::UploadStore uploads;
  // Guest accounts and registration.
  fake_service::RegistrationEndpoints registration;
  // The seed's accounts, which the state file leaves out.
  std::set<int64_t> seed_uids;
};

// The demo of the seed and of what an earlier run kept (`state`). Null with
// `error` set when either cannot be read; `*in_state` then says which.
std::unique_ptr<Demo> MakeDemo(const nlohmann::json& seed, const nlohmann::json& state,
                               bool* in_state, std::string* error) {
  *in_state = false;
  const nlohmann::json kept = state.value("accounts", nlohmann::json::array());
  // New accounts get uids after the demo's and after those kept.
  int64_t first_uid = 30001;
  if (kept.is_array()) {
    for (const nlohmann::json& account : kept) {
      const auto uid = account.is_object() ? account.find("uid") : account.end();
      if (uid != account.end() && uid->is_number_integer())
        first_uid = std::max(first_uid, uid->get<int64_t>() + 1);
    }
  }
  auto demo = std::make_unique<Demo>(first_uid);
  if (!demo->service.LoadSeed(seed, error)) return nullptr;
  // The accounts are users of the service by their mobile numbers: a
  // contact with one of them resolves to its account.
  for (const fake_service::Account& account : demo->service.Accounts()) {
    demo->seed_uids.insert(account.uid);
    demo->contacts.AddUser(account.mobile, account.uid);
  }
  *in_state = true;
  if (!demo->service.LoadSeed(nlohmann::json{{"accounts", kept}}, error)) return nullptr;
  for (const fake_service::Account& account : demo->service.Accounts()) {
    if (account.uid <= 0) {
      *error = "an account without a uid";
      return nullptr;
    }
  }
  // A registration under way: what was sent by SMS before the last run
  // ended still registers. A state of an older release has none.
  if (state.contains("registration") &&
      !demo->registration.RestoreState(state["registration"])) {
    *error = "its registrations under way are not as the service writes them";
    return nullptr;
  }
  if (state.contains("address_books")) {
    // The lists as the last run left them, the demo's own included.
    if (!demo->contacts.RestoreState(state["address_books"])) {
      *error = "its address books are not as the service writes them";
      return nullptr;
    }
  } else if (seed.contains("contacts") && seed["contacts"].is_object()) {
    for (auto it = seed["contacts"].begin(); it != seed["contacts"].end(); ++it) {
      const int64_t uid = std::strtoll(it.key().c_str(), nullptr, 10);
      for (const nlohmann::json& contact : it.value()) demo->contacts.AddContact(uid, contact);
    }
  }
  return demo;
}

// Writes what the service keeps to `path` whole: a new file renamed over
// the old one, so a run killed while writing leaves the last state intact.
// The file holds the accounts' passwords and tokens as the service compares
// them, so only its owner may read it.
class StateKeeper {
 public:
  explicit StateKeeper(std::string path, const Demo* demo)
      : path_(std::move(path)), demo_(demo) {}

  void Save() {
    std::lock_guard<std::mutex> hold(lock_);
    nlohmann::json accounts = nlohmann::json::array();
    for (const fake_service::Account& account : demo_->service.Accounts())
      if (!demo_->seed_uids.count(account.uid)) accounts.push_back(SeedAccount(account));
    const nlohmann::json state = {{"accounts", std::move(accounts)},
                                  {"address_books", demo_->contacts.State()},
                                  {"registration", demo_->registration.State()}};
    const std::string temporary = path_ + ".new";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      std::error_code error;
      std::filesystem::permissions(
          temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
          error);
      out << state.dump();
      if (error || !out.flush()) {
        fprintf(stderr, "wuzo_demo: cannot write %s\n", temporary.c_str());
        return;
      }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0)
      fprintf(stderr, "wuzo_demo: cannot replace %s\n", path_.c_str());
  }

 private:
  const std::string path_;
  const Demo* const demo_;
  std::mutex lock_;
};

}  // namespace

int RunService(const std::string& seed_path, const std::string& state_path) {
  nlohmann::json seed;
  std::string error;
  if (!ReadSeed(seed_path, &seed, &error)) {
    fprintf(stderr, "wuzo_demo: %s\n", error.c_str());
    return 2;
  }
  fake_service::StopSignals stop_signals;
  nlohmann::json state;
  std::unique_ptr<Demo> demo;
  bool in_state = true;
  if (ReadState(state_path, &state))
    demo = MakeDemo(seed, state, &in_state, &error);
  else
    error = "it is not a JSON object";
  if (!demo && in_state) {
    PutAside(state_path, error);
    demo = MakeDemo(seed, nlohmann::json::object(), &in_state, &error);
  }
  if (!demo) {
    fprintf(stderr, "wuzo_demo: %s: %s\n", seed_path.c_str(), error.c_str());
    return 2;
  }
  if (const char* auth_url = std::getenv("WUZO_BROKER_AUTH_URL"); auth_url && *auth_url) {
    const std::string url = auth_url;
    for (const fake_service::Account& account : demo->service.Accounts())
      if (!RegisterWithBroker(url, account)) return 1;
    // A guest chats too: its queue is made before its phone logs in.
    demo->registration.SetAccountObserver(
        [url](const fake_service::Account& account) { RegisterWithBroker(url, account); });
  }
  std::unique_ptr<StateKeeper> keeper;
  if (!state_path.empty()) {
    keeper = std::make_unique<StateKeeper>(state_path, demo.get());
    StateKeeper* saver = keeper.get();
    // Once a request that can change what is kept has made its change, and
    // before it is answered: a run ended at any moment after an answer
    // leaves that change in the file.
    demo->service.SetReplyObserver([saver](const fake_service::RecordedRequest& request) {
      if (request.method != "GET") saver->Save();
    });
  }
  if (!demo->service.Start()) {
    fprintf(stderr, "wuzo_demo: the service cannot listen\n");
    return 1;
  }
  nlohmann::json ready = {{"server_url", demo->service.ServerUrl()},
                          {"port", demo->service.port()}};
  printf("%s\n", ready.dump().c_str());
  fflush(stdout);
  stop_signals.Wait();
  demo->service.Stop();
  if (keeper) keeper->Save();
  return 0;
}

}  // namespace demo
