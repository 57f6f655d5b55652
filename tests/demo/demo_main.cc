// wuzo_demo: what scripts/run.sh needs for a demo on one machine.
//
//   wuzo_demo service --seed=FILE [--state=FILE]
//       the demo service (demo_service.h); prints {"server_url": ...}; with
//       a state file, what it registered is kept there for the next run
//   wuzo_demo folder --folder=DIR --server=URL [--mq-host=H --mq-port=N]
//                    [--seed=FILE --sign-in=MOBILE]
//       prepares a program folder for the demo (demo_phone.h)
//   wuzo_demo peer --folder=DIR [--greet=UID]
//       the scripted second phone of a prepared, signed-in folder; it says
//       hello to the account UID first
//   wuzo_demo contact --folder=DIR --name=NAME --mobile=NUMBER
//       adds a contact to the address book of the phone of DIR
// Exit code 0 on success, 2 on bad use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo/demo_phone.h"
#include "demo/demo_service.h"

namespace {

bool TakeOption(const char* arg, const char* name, std::string* value) {
  size_t length = strlen(name);
  if (strncmp(arg, name, length) != 0 || arg[length] != '=') return false;
  *value = arg + length + 1;
  return true;
}

int Usage(const std::string& why) {
  fprintf(stderr,
          "wuzo_demo: %s\nusage: wuzo_demo service --seed=FILE [--state=FILE]\n"
          "       wuzo_demo folder --folder=DIR --server=URL [--mq-host=H --mq-port=N]"
          " [--seed=FILE --sign-in=MOBILE]\n"
          "       wuzo_demo peer --folder=DIR [--greet=UID]\n"
          "       wuzo_demo contact --folder=DIR --name=NAME --mobile=NUMBER\n",
          why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command");
  const std::string command = argv[1];
  demo::FolderOptions options;
  std::string port;
  std::string greet;
  std::string state;
  std::string name;
  std::string mobile;
  for (int i = 2; i < argc; ++i) {
    if (TakeOption(argv[i], "--folder", &options.folder) ||
        TakeOption(argv[i], "--server", &options.server_url) ||
        TakeOption(argv[i], "--mq-host", &options.mq_host) ||
        TakeOption(argv[i], "--mq-port", &port) ||
        TakeOption(argv[i], "--seed", &options.seed_path) ||
        TakeOption(argv[i], "--sign-in", &options.sign_in) ||
        TakeOption(argv[i], "--greet", &greet) || TakeOption(argv[i], "--state", &state) ||
        TakeOption(argv[i], "--name", &name) || TakeOption(argv[i], "--mobile", &mobile)) {
      continue;
    }
    return Usage(std::string("unknown argument ") + argv[i]);
  }
  options.mq_port = std::atoi(port.c_str());
  if (command == "service") {
    if (options.seed_path.empty()) return Usage("--seed is required");
    return demo::RunService(options.seed_path, state);
  }
  if (command == "folder") {
    if (options.folder.empty() || options.server_url.empty())
      return Usage("--folder and --server are required");
    if (!options.sign_in.empty() && options.seed_path.empty())
      return Usage("--sign-in needs --seed");
    return demo::PrepareFolder(options);
  }
  if (command == "peer") {
    if (options.folder.empty()) return Usage("--folder is required");
    return demo::RunPeer(options.folder, greet);
  }
  if (command == "contact") {
    if (options.folder.empty() || (name.empty() && mobile.empty()))
      return Usage("--folder and a --name or --mobile are required");
    return demo::AddPhoneContact(options.folder, name, mobile);
  }
  return Usage("unknown command " + command);
}
