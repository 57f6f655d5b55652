#include "demo/demo_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
bool RegisterWithBroker(const std::string& auth_url,
                        const broker_testing::BrokerIdentity& identity) {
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

// Every account of the seed.
bool RegisterWithBroker(const std::string& auth_url, const nlohmann::json& seed) {
  for (const nlohmann::json& account : seed["accounts"]) {
    broker_testing::BrokerIdentity identity;
    identity.token = account.value("oauth_token", "");
    identity.secret = account.value("oauth_token_secret", "");
    identity.uid = account.value("uid", int64_t{0});
    identity.qname = account.value("qname", "");
    if (!RegisterWithBroker(auth_url, identity)) return false;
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

// The state file of an earlier run; an empty object when there is none. A
// file that cannot be read as one is put aside as "<path>.damaged", said on
// standard error, and the demo starts afresh rather than refuse every run.
nlohmann::json ReadState(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nlohmann::json::object();
  nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
  if (state.is_object()) return state;
  in.close();
  const std::string aside = path + ".damaged";
  std::rename(path.c_str(), aside.c_str());
  fprintf(stderr, "wuzo_demo: %s is not the demo service's state; put aside as %s, starting afresh\n",
          path.c_str(), aside.c_str());
  return nlohmann::json::object();
}

// Writes what the service keeps to `path` whole: a new file renamed over
// the old one, so a run killed while writing leaves the last state intact.
class StateKeeper {
 public:
  StateKeeper(std::string path, const fake_service::FakeService* service,
              const fake_service::ContactEndpoints* contacts, std::set<int64_t> seed_uids)
      : path_(std::move(path)),
        service_(service),
        contacts_(contacts),
        seed_uids_(std::move(seed_uids)) {}

  void Save() {
    std::lock_guard<std::mutex> hold(lock_);
    nlohmann::json accounts = nlohmann::json::array();
    for (const fake_service::Account& account : service_->Accounts())
      if (!seed_uids_.count(account.uid)) accounts.push_back(SeedAccount(account));
    const nlohmann::json state = {{"accounts", std::move(accounts)},
                                  {"address_books", contacts_->State()}};
    const std::string temporary = path_ + ".new";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << state.dump();
      if (!out.flush()) {
        fprintf(stderr, "wuzo_demo: cannot write %s\n", temporary.c_str());
        return;
      }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0)
      fprintf(stderr, "wuzo_demo: cannot replace %s\n", path_.c_str());
  }

 private:
  const std::string path_;
  const fake_service::FakeService* const service_;
  const fake_service::ContactEndpoints* const contacts_;
  const std::set<int64_t> seed_uids_;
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
  const nlohmann::json state = state_path.empty() ? nlohmann::json::object() : ReadState(state_path);
  const nlohmann::json kept_accounts = state.value("accounts", nlohmann::json::array());
  // New accounts get uids after the demo's and after those kept.
  int64_t first_uid = 30001;
  for (const nlohmann::json& account : kept_accounts)
    first_uid = std::max(first_uid, account.value("uid", int64_t{0}) + 1);
  fake_service::StopSignals stop_signals;

  // The phones sign with the program's own consumer.
  const OAuthConsumer consumer = GetOAuthConsumer();
  fake_service::FakeServiceOptions options;
  options.consumer_key = consumer.key;
  options.consumer_secret = consumer.secret;
  fake_service::FakeService service(options);
  fake_service::ContactEndpoints contacts;
  contacts.Install(&service);
  fake_service::FeedEndpoints feed;
  feed.Install(&service);
  fake_service::MessageHistory history(&service);
  // Pictures and voice clips sent in a chat go up here first.
  fake_service::UploadStore uploads(&service);
  // Guest accounts and registration.
  fake_service::RegistrationEndpoints registration(first_uid, DeliverToPhone);
  registration.Install(&service);
  if (!service.LoadSeed(seed, &error)) {
    fprintf(stderr, "wuzo_demo: %s: %s\n", seed_path.c_str(), error.c_str());
    return 2;
  }
  if (!service.LoadSeed(nlohmann::json{{"accounts", kept_accounts}}, &error)) {
    fprintf(stderr, "wuzo_demo: %s: %s\n", state_path.c_str(), error.c_str());
    return 2;
  }
  // The accounts are users of the service by their mobile numbers: a contact
  // with one of them resolves to its account.
  for (const nlohmann::json& account : seed["accounts"])
    contacts.AddUser(account.value("mobile", ""), account.value("uid", int64_t{0}));
  if (state.contains("address_books")) {
    // The lists as the last run left them, the demo's own included.
    contacts.RestoreState(state["address_books"]);
  } else if (seed.contains("contacts") && seed["contacts"].is_object()) {
    for (auto it = seed["contacts"].begin(); it != seed["contacts"].end(); ++it) {
      const int64_t uid = std::strtoll(it.key().c_str(), nullptr, 10);
      for (const nlohmann::json& contact : it.value()) contacts.AddContact(uid, contact);
    }
  }
  if (const char* auth_url = std::getenv("WUZO_BROKER_AUTH_URL")) {
    if (*auth_url && (!RegisterWithBroker(auth_url, seed) ||
                      !RegisterWithBroker(auth_url, nlohmann::json{{"accounts", kept_accounts}})))
      return 1;
    // A guest chats too: its queue is made before its phone logs in.
    const std::string url = auth_url;
    if (!url.empty()) {
      registration.SetAccountObserver([url](const fake_service::Account& account) {
        broker_testing::BrokerIdentity identity;
        identity.token = account.token;
        identity.secret = account.token_secret;
        identity.uid = account.uid;
        identity.qname = account.qname;
        RegisterWithBroker(url, identity);
      });
    }
  }
  std::unique_ptr<StateKeeper> keeper;
  if (!state_path.empty()) {
    std::set<int64_t> seed_uids;
    for (const nlohmann::json& account : seed["accounts"])
      seed_uids.insert(account.value("uid", int64_t{0}));
    keeper = std::make_unique<StateKeeper>(state_path, &service, &contacts, seed_uids);
    StateKeeper* saver = keeper.get();
    // Only a request that can change what is kept writes it again.
    service.SetRequestObserver([saver](const fake_service::RecordedRequest& request) {
      if (request.method != "GET") saver->Save();
    });
  }
  if (!service.Start()) {
    fprintf(stderr, "wuzo_demo: the service cannot listen\n");
    return 1;
  }
  nlohmann::json ready = {{"server_url", service.ServerUrl()}, {"port", service.port()}};
  printf("%s\n", ready.dump().c_str());
  fflush(stdout);
  stop_signals.Wait();
  service.Stop();
  if (keeper) keeper->Save();
  return 0;
}

}  // namespace demo
