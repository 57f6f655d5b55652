#include "demo/demo_service.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace

int RunService(const std::string& seed_path) {
  nlohmann::json seed;
  std::string error;
  if (!ReadSeed(seed_path, &seed, &error)) {
    fprintf(stderr, "wuzo_demo: %s\n", error.c_str());
    return 2;
  }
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
  // Guest accounts and registration; new accounts get uids after the demo's.
  fake_service::RegistrationEndpoints registration(30001, DeliverToPhone);
  registration.Install(&service);
  if (!service.LoadSeed(seed, &error)) {
    fprintf(stderr, "wuzo_demo: %s: %s\n", seed_path.c_str(), error.c_str());
    return 2;
  }
  // The accounts are users of the service by their mobile numbers: a contact
  // with one of them resolves to its account.
  for (const nlohmann::json& account : seed["accounts"])
    contacts.AddUser(account.value("mobile", ""), account.value("uid", int64_t{0}));
  if (seed.contains("contacts") && seed["contacts"].is_object()) {
    for (auto it = seed["contacts"].begin(); it != seed["contacts"].end(); ++it) {
      const int64_t uid = std::strtoll(it.key().c_str(), nullptr, 10);
      for (const nlohmann::json& contact : it.value()) contacts.AddContact(uid, contact);
    }
  }
  if (const char* auth_url = std::getenv("WUZO_BROKER_AUTH_URL")) {
    if (*auth_url && !RegisterWithBroker(auth_url, seed)) return 1;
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
  if (!service.Start()) {
    fprintf(stderr, "wuzo_demo: the service cannot listen\n");
    return 1;
  }
  nlohmann::json ready = {{"server_url", service.ServerUrl()}, {"port", service.port()}};
  printf("%s\n", ready.dump().c_str());
  fflush(stdout);
  stop_signals.Wait();
  service.Stop();
  return 0;
}

}  // namespace demo
