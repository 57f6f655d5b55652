// The demo service: the fake service with the demo accounts, their address
// books, the feed and message-history endpoints, signing with the program's
// own consumer. Its accounts are also given to the private broker's log-in
// checks ($WUZO_BROKER_AUTH_URL, when set).
#ifndef DEMO_DEMO_SERVICE_H_
#define DEMO_DEMO_SERVICE_H_

#include <string>

namespace demo {

// Serves on 127.0.0.1 (a free port) until SIGINT, SIGTERM or SIGHUP, after
// printing {"server_url": ..., "port": N} on one line. Returns the exit code.
//
// With a `state_path`, what the run made is kept in that file and the next
// run on it starts from there: the accounts registered (guests included),
// every account's address book and card, and the passwords and verify codes
// sent by SMS and not used yet (a registration under way). The file is
// written after each request that can change it has made its change and
// before it is answered, and once more at the end, each time whole (a new
// file put in place, readable by its owner only). A file that cannot be
// read as such a state is put aside (said on standard error) and the run
// starts afresh.
int RunService(const std::string& seed_path, const std::string& state_path);

}  // namespace demo

#endif  // DEMO_DEMO_SERVICE_H_
