// Fuzz entry point for the service's history page: any reply is stored
// message by message into a real chat store, or refused, without a crash.
// Each input's rows are rolled back, so every input meets an empty store;
// no avatar or media is fetched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/sql/connection.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact.h"
#include "fuzz_program_folder.h"
#include "msg/msg_manager.h"

namespace {

constexpr int64_t kOwner = 1000;

// Stores without asking the pump for receipts or the network for media.
class OfflineStore : public MsgManager {
 protected:
  void RequestReceiveReceipt(int64_t, const ChatMessage&) override {}
  void RequestHistoryMedia(const std::vector<WuzoUser>&, const ChatMessage&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static sql::Connection* db = [] {
    fuzz::UseProgramFolder();
    Profile::GetInstance()->SetInt64(profile_key::WUZO_USERID, kOwner);
    LoginService::GetInstance();
    return Profile::GetInstance()->GetMainDatabase();
  }();
  if (!db || !db->BeginTransaction()) abort();
  OfflineStore store;
  store.ImportHistory(std::string(reinterpret_cast<const char*>(data), size));
  db->RollbackTransaction();
  return 0;
}
