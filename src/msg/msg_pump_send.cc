// Sending: the message id, the hand-over from the UI thread to the pump
// thread, media uploads, publishing and the wait for the echo.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/logging.h"
#include "base/string_number_conversions.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "contact/media_upload.h"
#include "contact/my_namecard.h"
#include "msg/broker_connection.h"
#include "msg/media/media_file.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "msg/msg_pump_thread.h"
#include "platform/kernel/guid.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/message.h"

// A message on its way to the pump thread.
class SendMessageTask : public MsgPumpTask {
 public:
  explicit SendMessageTask(const ChatMessage& message) : message_(message) {}

  void Run(MsgPump* pump) override {
    pump->PublishMessage(message_.conversation_id, message_.content, message_.file_type,
                         message_.file_path, message_.id);
  }
  void Fail(MsgPump* pump) override { pump->FailUnsent(message_); }

 private:
  const ChatMessage message_;
};

// static
void MsgPump::NewMessageId(std::u16string* id) {
  GUID guid{};
  CoCreateGuid(&guid);
  char text[40];
  snprintf(text, sizeof(text), "%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
           static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
           guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
           guid.Data4[7]);
  *id = UTF8ToWide(text);
}

bool MsgPump::SendMessage(const std::u16string& receivers, const std::u16string& text, int32_t type,
                          const std::u16string& file_path, const std::u16string& message_id) {
  ChatMessage message;
  message.id = message_id;
  message.conversation_id = receivers;
  message.content = text;
  message.file_type = type;
  message.file_path = file_path;
  message.time_send = base::Time::Now().ToInternalValue();
  message.sender_id = LoginService::GetInstance()->user_id();
  message.state = CHAT_STATE_SENDING;
  // Stored before the pump thread can report on it, so that a failure
  // reported at once finds the row.
  NotifyOnMessage(message);
  return PostTask(std::make_unique<SendMessageTask>(message));
}

bool MsgPump::PublishMessage(const std::u16string& receivers, const std::u16string& text,
                             int32_t type, const std::u16string& file_path,
                             const std::u16string& message_id) {
  LoginService* login = LoginService::GetInstance();
  const int64_t owner = login->user_id();
  // The pump thread's working copy; it goes to the UI thread with its
  // notice when it fails.
  ChatMessage outgoing;
  outgoing.id = message_id;
  outgoing.conversation_id = receivers;
  std::vector<int64_t> uids;
  MsgManager::SplitConversationId(receivers, &uids);
  outgoing.receiver_id = uids.empty() ? 0 : uids.front();
  outgoing.sender_id = owner;
  outgoing.name = login->GetRealName();
  outgoing.time_send = base::Time::Now().ToInternalValue();
  outgoing.content = text;
  outgoing.state = CHAT_STATE_SENDING;
  outgoing.file_type = type;
  outgoing.file_path = file_path;

  if (!file_path.empty() && (type == CHAT_FILE_PICTURE || type == CHAT_FILE_VOICE)) {
    if (type == CHAT_FILE_PICTURE && ImageTypeOf(file_path) == 0) {
      LOG(ERROR) << "invalid image type";
      return ReportOutgoingFailed(&outgoing);
    }
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(file_path, &bytes)) return ReportOutgoingFailed(&outgoing);
    int64_t server_id = 0;
    if (type == CHAT_FILE_PICTURE) {
      if (!UploadPhoto(bytes, 0, &server_id, &outgoing.url))
        return ReportOutgoingFailed(&outgoing);
    } else {
      if (!UploadAudio(bytes, &server_id, &outgoing.url))
        return ReportOutgoingFailed(&outgoing);
      // The service has the clip; the WAV beside it stays for playback.
      std::string native;
      if (platform::NativePath(file_path.c_str(), &native)) unlink(native.c_str());
    }
  }
  // The service is asked to pass on the owner's card with the owner's own
  // uid, as its contract has it.
  if (type == CHAT_FILE_NAMECARD && !contact::MyNamecard().SendCard(owner))
    return ReportOutgoingFailed(&outgoing);

  const std::string body = BuildMessageBody(outgoing);
  // An empty body (no receiver) would only confuse the receivers.
  if (body.empty()) return ReportOutgoingFailed(&outgoing);
  const std::string key = Int64ToString(owner) + "." + WideToUTF8(receivers);
  AtStep(STEP_MESSAGE_PUBLISHING);
  BrokerConnection* connection = thread_ ? thread_->connection() : nullptr;
  // Mandatory: a message no queue takes comes back and fails.
  const uint64_t number = connection ? connection->Publish(kExchange, key, body, true) : 0;
  // Also without a connection: the message then fails when its time is up.
  if (thread_) thread_->ArmSendTimer(message_id, number);
  return number != 0;
}

bool MsgPump::ReportOutgoingFailed(ChatMessage* outgoing) {
  outgoing->state = CHAT_STATE_FAILED;
  SendMessageW(message_hwnd_, kMsgPumpMessage, reinterpret_cast<WPARAM>(outgoing),
               reinterpret_cast<LPARAM>(this));
  return false;
}

void MsgPump::OnSendTimeout(const std::u16string& message_id) {
  SendMessageW(message_hwnd_, kMsgPumpSendTimeout, reinterpret_cast<WPARAM>(message_id.c_str()),
               reinterpret_cast<LPARAM>(this));
}

void MsgPump::Settle(const std::u16string& message_id, int32_t state) {
  MsgPumpSettled settled{message_id, state};
  SendMessageW(message_hwnd_, kMsgPumpSendSettled, reinterpret_cast<WPARAM>(&settled),
               reinterpret_cast<LPARAM>(this));
}

void MsgPump::FailUnsent(ChatMessage message) {
  message.state = CHAT_STATE_FAILED;
  NotifyOnMessage(message);
}
