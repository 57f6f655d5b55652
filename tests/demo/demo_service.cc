#include "demo/demo_service.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <httplib.h>

#include "demo/demo_seed.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/fake_service.h"
#include "fake_service/feed_endpoints.h"
#include "fake_service/message_history.h"
#include "http/oauth.h"

namespace demo {

namespace {

// Gives every account of the seed to the broker's log-in checks, so the
// phones that log in as them may use the broker.
bool RegisterWithBroker(const std::string& auth_url, const nlohmann::json& seed) {
  httplib::Client client(auth_url);
  for (const nlohmann::json& account : seed["accounts"]) {
    nlohmann::json body = {{"token", account.value("oauth_token", "")},
                           {"secret", account.value("oauth_token_secret", "")},
                           {"uid", account.value("uid", int64_t{0})},
                           {"qname", account.value("qname", "")}};
    auto reply = client.Post("/accounts", body.dump(), "application/json");
    if (!reply || reply->status != 200) {
      fprintf(stderr, "wuzo_demo: the broker's auth service at %s refused an account\n",
              auth_url.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int RunService(const std::string& seed_path) {
  nlohmann::json seed;
  std::string error;
  if (!ReadSeed(seed_path, &seed, &error)) {
    fprintf(stderr, "wuzo_demo: %s\n", error.c_str());
    return 2;
  }
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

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
  if (!service.LoadSeed(seed, &error)) {
    fprintf(stderr, "wuzo_demo: %s: %s\n", seed_path.c_str(), error.c_str());
    return 2;
  }
  if (seed.contains("contacts") && seed["contacts"].is_object()) {
    for (auto it = seed["contacts"].begin(); it != seed["contacts"].end(); ++it) {
      const int64_t uid = std::strtoll(it.key().c_str(), nullptr, 10);
      for (const nlohmann::json& contact : it.value()) contacts.AddContact(uid, contact);
    }
  }
  if (const char* auth_url = std::getenv("WUZO_BROKER_AUTH_URL")) {
    if (*auth_url && !RegisterWithBroker(auth_url, seed)) return 1;
  }
  if (!service.Start()) {
    fprintf(stderr, "wuzo_demo: the service cannot listen\n");
    return 1;
  }
  nlohmann::json ready = {{"server_url", service.ServerUrl()}, {"port", service.port()}};
  printf("%s\n", ready.dump().c_str());
  fflush(stdout);
  int received = 0;
  sigwait(&stop_signals, &received);
  service.Stop();
  return 0;
}

}  // namespace demo
