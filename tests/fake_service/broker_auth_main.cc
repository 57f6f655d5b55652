// wuzo_broker_auth: the broker questions of the fake service as a program,
// for the private broker that the test script starts.
//
//   WUZO_BROKER_SETUP_SECRET=S wuzo_broker_auth --setup-token=T [--port=N]
//
// Listens on 127.0.0.1 only, prints one line {"url": "...", "port": N} on
// standard output once it accepts, and runs until SIGINT, SIGTERM or SIGHUP.
// The set-up secret comes from the environment so that it stays out of
// process listings.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake_service/broker_auth.h"
#include "fake_service/stop_signals.h"

int main(int argc, char** argv) {
  std::string setup_token;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--setup-token=", 14) == 0) {
      setup_token = argv[i] + 14;
    } else if (strncmp(argv[i], "--port=", 7) == 0) {
      port = atoi(argv[i] + 7);
    } else {
      fprintf(stderr, "wuzo_broker_auth: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  const char* secret = getenv("WUZO_BROKER_SETUP_SECRET");
  if (setup_token.empty() || !secret || !*secret) {
    fprintf(stderr, "wuzo_broker_auth: --setup-token and WUZO_BROKER_SETUP_SECRET are required\n");
    return 2;
  }

  fake_service::StopSignals stop_signals;
  fake_service::BrokerAuth auth(setup_token, secret);
  if (!auth.Start(port)) {
    fprintf(stderr, "wuzo_broker_auth: cannot listen\n");
    return 2;
  }
  printf("{\"url\": \"%s\", \"port\": %d}\n", auth.Url().c_str(), auth.port());
  fflush(stdout);
  stop_signals.Wait();
  auth.Stop();
  return 0;
}
