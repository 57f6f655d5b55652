// The demo's phones: a program folder made ready for the demo service and
// broker, and the scripted second phone that answers every message.
#ifndef DEMO_DEMO_PHONE_H_
#define DEMO_DEMO_PHONE_H_

#include <string>

namespace demo {

struct FolderOptions {
  std::string folder;      // the program folder (one phone)
  std::string server_url;  // the demo service
  std::string mq_host;     // the broker; empty: left as it is
  int mq_port = 0;
  std::string seed_path;
  // The mobile number of a seed account to sign the phone in as (a login
  // restored at start, as after an earlier run); empty: not signed in.
  std::string sign_in;
};

// Installs the databases and writes the settings. Without `sign_in`, a
// login the phone holds that the service refuses (401) is ended and that is
// said on standard output. Returns the exit code.
// REQUIRES: no other use of the program folder in this process before.
int PrepareFolder(const FolderOptions& options);

// Adds a contact to the address book of the phone of `folder` (its contact
// store), as its user would on the phone: `name` as the first name and
// `mobile` as the mobile number. The program takes it up with its local
// synchronisation. Returns the exit code.
int AddPhoneContact(const std::string& folder, const std::string& name,
                    const std::string& mobile);

// Runs the scripted phone of `folder` (prepared and signed in): it answers
// each text message it receives with "收到：" and the text, a picture with
// "收到图片" and a voice clip with "收到语音", until killed.
// With `greet` (a uid, decimal) it first says hello to that account, so the
// account finds its conversation on the message list. Returns the exit code
// when it cannot start.
int RunPeer(const std::string& folder, const std::string& greet);

}  // namespace demo

#endif  // DEMO_DEMO_PHONE_H_
