// wuzo_fake_service: the fake service as a program for end-to-end runs.
//
//   wuzo_fake_service --consumer-key=K --consumer-secret=S [--port=N]
//       [--gateway-port=N] [--rest-prefix=/api/] [--seed=FILE]
//       [--requests-log=FILE] [--record-only]
//
// Listens on 127.0.0.1 only, prints one line
//   {"server_url": "...", "gateway_prefix": "...", "port": N, "gateway_port": N}
// on standard output once both listeners accept, and runs until SIGINT,
// SIGTERM or SIGHUP. With --requests-log every request is appended to FILE as one JSON
// line (method, path, query, via_gateway, attempt, problems, body); the
// Authorization header is left out of it and a "password" field of the body
// is masked.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fake_service/fake_service.h"
#include "fake_service/stop_signals.h"

namespace {

// Matches only the exact form "name=value": "--port" with no "=" or "--portx=1" does not match,
// while "--seed=" matches and leaves an empty value, which later counts as not given; a repeated
// option overwrites, so the last one wins.
bool TakeOption(const char* arg, const char* name, std::string* value) {
  size_t length = strlen(name);
  if (strncmp(arg, name, length) != 0 || arg[length] != '=') return false;
  *value = arg + length + 1;
  return true;
}

// strtol leaves |end| on the first unread character, so "8080x" fails on the 'x' and "" is refused
// before the value is used; 0 passes and lets Start() pick a free port.
bool ParsePort(const std::string& text, int* port) {
  char* end = nullptr;
  long value = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 0 || value > 65535) return false;
  *port = static_cast<int>(value);
  return true;
}

// A body that is not JSON, or a JSON object without a top-level "password", is logged unchanged.
// Otherwise it is re-serialized, so {"mobile":"1","password":"pw"} is logged as
// {"mobile":"1","password":"***"}, with keys in nlohmann's sorted order.
std::string MaskedBody(const std::string& body) {
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (!value.is_object() || !value.contains("password")) return body;
  value["password"] = "***";
  return value.dump();
}

// Every refusal exits with status 2, which the program's unit test checks for.
int Usage(const char* message) {
  fprintf(stderr, "wuzo_fake_service: %s\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fake_service::FakeServiceOptions options;
  std::string port_text = "0", gateway_port_text = "0", seed_path, log_path;
  // Each argument must be one known option; the first unknown one ends the program before anything
  // listens.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (TakeOption(arg, "--consumer-key", &options.consumer_key) ||
        TakeOption(arg, "--consumer-secret", &options.consumer_secret) ||
        TakeOption(arg, "--port", &port_text) ||
        TakeOption(arg, "--gateway-port", &gateway_port_text) ||
        TakeOption(arg, "--rest-prefix", &options.rest_prefix) ||
        TakeOption(arg, "--seed", &seed_path) ||
        TakeOption(arg, "--requests-log", &log_path)) {
      continue;
    }
    // The one flag without a value: problems are recorded in the log instead of being answered
    // with 400 or 401.
    if (strcmp(arg, "--record-only") == 0) {
      options.reject_problems = false;
      continue;
    }
    return Usage((std::string("unknown argument ") + arg).c_str());
  }
  // Checked only after all arguments are read, so the order of the options does not matter.
  int port = 0, gateway_port = 0;
  if (!ParsePort(port_text, &port) || !ParsePort(gateway_port_text, &gateway_port)) {
    return Usage("bad port");
  }
  if (options.consumer_key.empty() || options.consumer_secret.empty()) {
    return Usage("--consumer-key and --consumer-secret are required");
  }
  if (options.rest_prefix.empty() || options.rest_prefix.front() != '/' ||
      options.rest_prefix.back() != '/') {
    return Usage("--rest-prefix must start and end with /");
  }

  fake_service::StopSignals stop_signals;

  fake_service::FakeService service(options);
  if (!seed_path.empty()) {
    // A file that cannot be opened leaves |file| failed, which is checked after the read; the
    // preset |error| covers a parse failure, and LoadSeed replaces it with its own reason.
    std::ifstream file(seed_path);
    std::stringstream text;
    text << file.rdbuf();
    nlohmann::json seed = nlohmann::json::parse(text.str(), nullptr, false);
    std::string error = "the seed file is not JSON";
    if (!file || seed.is_discarded() || !service.LoadSeed(seed, &error)) {
      return Usage((seed_path + ": " + error).c_str());
    }
  }

  // The observer runs on the listener threads, possibly for several requests at once, so each line
  // is written under this lock. Stop() joins those threads before |log| and the lock go out of
  // scope.
  std::mutex log_mutex;
  std::ofstream log;
  if (!log_path.empty()) {
    // Appended, so several runs can share one log file.
    log.open(log_path, std::ios::app);
    if (!log) return Usage(("cannot open " + log_path).c_str());
    service.SetRequestObserver(
        [&log, &log_mutex](const fake_service::RecordedRequest& request) {
          // Headers are not copied into the line, which keeps the Authorization header out of the
          // log.
          nlohmann::json line = {{"method", request.method},
                                 {"path", request.path},
                                 {"query", request.query},
                                 {"via_gateway", request.via_gateway},
                                 {"attempt", request.attempt},
                                 {"problems", request.problems},
                                 {"body", MaskedBody(request.body)}};
          std::lock_guard<std::mutex> lock(log_mutex);
          // The replace handler keeps a body that is not valid UTF-8 from throwing inside dump();
          // std::endl flushes each line, so the log can be read while the service runs.
          log << line.dump(-1, ' ', false,
                           nlohmann::json::error_handler_t::replace)
              << std::endl;
        });
  }

  // The seed and the observer are set before listening, so even the first request is answered from
  // the seed and logged.
  if (!service.Start(port, gateway_port)) return Usage("cannot listen");
  nlohmann::json ready = {{"server_url", service.ServerUrl()},
                          {"gateway_prefix", service.GatewayPrefix()},
                          {"port", service.port()},
                          {"gateway_port", service.gateway_port()}};
  // The ready line is printed only after both ports are bound, and flushed because standard output
  // to a pipe is fully buffered.
  printf("%s\n", ready.dump().c_str());
  fflush(stdout);

  // Blocks until a stop signal arrives, then shuts the listeners down so the program exits with 0.
  stop_signals.Wait();
  service.Stop();
  return 0;
}
