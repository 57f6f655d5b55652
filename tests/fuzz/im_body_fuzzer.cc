// Fuzz entry point for the bodies that arrive over the broker: any body is
// read as a chat message, a receipt or nothing without a crash, and a
// message that reads belongs to a conversation and has a known kind and
// state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json_reader.h"
#include "base/values.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact.h"
#include "fuzz_program_folder.h"
#include "msg/chat_message.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"

namespace {

// The owner the seed bodies' own messages come from.
constexpr int64_t kOwner = 1000;

bool IsKnownFileType(int32_t type) {
  return type == CHAT_FILE_TEXT || type == CHAT_FILE_PICTURE || type == CHAT_FILE_VOICE ||
         type == CHAT_FILE_NAMECARD;
}

bool IsReceivedState(int32_t state) {
  return state == CHAT_STATE_RECEIVED || state == CHAT_STATE_SENT || state == CHAT_STATE_READ;
}

void CheckMessage(const DictionaryValue& data) {
  ChatMessage message;
  std::vector<WuzoUser> users;
  if (!MsgPump::ParseMessage(data, &message, &users)) return;
  std::vector<int64_t> uids;
  MsgManager::SplitConversationId(message.conversation_id, &uids);
  if (uids.empty() || !IsKnownFileType(message.file_type) || !IsReceivedState(message.state) ||
      message.time_send == 0)
    abort();
}

void CheckReceipt(const DictionaryValue& data) {
  RogerReceipt receipt;
  if (!MsgPump::ParseReceipt(data, &receipt)) return;
  if (receipt.state != CHAT_STATE_READ && receipt.state != CHAT_STATE_RECEIVED) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::UseProgramFolder();
    Profile::GetInstance()->SetInt64(profile_key::WUZO_USERID, kOwner);
    return LoginService::GetInstance()->user_id() == kOwner;
  }();
  if (!ready) abort();
  const std::string body(reinterpret_cast<const char*>(data), size);

  std::u16string id;
  MsgPump::ExtractMessageId(body, &id);

  std::unique_ptr<Value> root(JSONReader::Read(body, false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY)) return 0;
  const auto* envelope = static_cast<DictionaryValue*>(root.get());
  std::string kind;
  DictionaryValue* object = nullptr;
  if (!envelope->GetString(u"kind", &kind) || !envelope->GetDictionary(u"data", &object))
    return 0;
  if (kind == "sms" || kind == "group_sms")
    CheckMessage(*object);
  else if (kind == "roger")
    CheckReceipt(*object);
  return 0;
}
