// The records every messaging component passes around: one chat message,
// a list of them, a parsed receipt, and the observer interface of the
// messaging pump. Plain values; copy freely.
#ifndef WUZO_MSG_CHAT_MESSAGE_H_
#define WUZO_MSG_CHAT_MESSAGE_H_

#include <cstdint>
#include <list>
#include <string>

// Message states. A stored row moves 3 -> 2 -> 5, 3 -> 4 or 3 -> 6; the
// store (MsgManager) says which other moves the broker's word allows.
enum ChatMessageState {
  CHAT_STATE_RECEIVED = 1,
  CHAT_STATE_SENT = 2,
  CHAT_STATE_SENDING = 3,
  // Failed without a word from the broker (no answer in time, no
  // connection, a failed upload): its echo may still prove it sent.
  CHAT_STATE_FAILED = 4,
  CHAT_STATE_READ = 5,
  // Failed by the broker's refusal or return: a receiver's queue did not
  // take it, so the echo that the owner's own queue brings back does not
  // make it sent. Shown and sent again like any failed message.
  CHAT_STATE_REFUSED = 6,
};

// Failed, for whatever reason: shown as "发送失败" and may be sent again.
inline bool IsFailedState(int32_t state) {
  return state == CHAT_STATE_FAILED || state == CHAT_STATE_REFUSED;
}

enum ChatFileType {
  CHAT_FILE_TEXT = 0,
  CHAT_FILE_PICTURE = 1,
  CHAT_FILE_VOICE = 2,
  CHAT_FILE_NAMECARD = 4,
};

struct ChatMessage {
  // The sender's id text (a GUID text for messages sent here). Unique per
  // sender, not across senders.
  std::u16string id;
  // A peer's message: the peer's uid in decimal. The owner's message: the
  // receivers' uids joined by "," in receiver-list order.
  std::u16string conversation_id;
  int64_t sender_id = 0;
  // Set only on the pump's working copy of an outgoing message.
  int64_t receiver_id = 0;
  // The sender's display name.
  std::u16string name;
  // The owner's message parsed from a body: the receivers' names joined by
  // ","; not stored.
  std::u16string receiver_names;
  // Time values (microseconds since 1601-01-01 UTC).
  int64_t time_send = 0;
  int64_t time_receive = 0;
  // The text of a text message.
  std::u16string content;
  // The kind of the sending client; 0 when unknown.
  int32_t client_id = 0;
  int32_t state = CHAT_STATE_SENDING;
  // SQLite rowid of the stored row; 0 until stored or loaded.
  int32_t rowid = 0;
  int32_t file_type = CHAT_FILE_TEXT;
  // Local file of a picture or voice clip.
  std::u16string file_path;
  // Server URL of the picture or voice clip; not stored.
  std::u16string url;
  // Set by MsgManager::AddMessage: true when that call inserted the row.
  bool is_new = false;
  bool sent = false;
};

using ChatMessageList = std::list<ChatMessage>;

// A parsed "roger" receipt.
struct RogerReceipt {
  // The receipt's sender uid in decimal: the conversation id of the owner's
  // messages to that user.
  std::u16string peer;
  int64_t sender_id = 0;
  int64_t receiver_id = 0;
  // Time value; no observer uses it.
  int64_t timestamp = 0;
  // CHAT_STATE_READ or CHAT_STATE_RECEIVED.
  int32_t state = CHAT_STATE_RECEIVED;
  // The confirmed message, for "received" receipts only.
  std::u16string message_id;
};

// Told of what the messaging pump brings, on the UI thread only. Every
// observer takes the messages; the other notices are ignored unless it
// overrides them.
class MsgPumpObserver {
 public:
  // A message arrived, was sent, or changed state.
  virtual void OnMessage(const ChatMessage& message) = 0;
  virtual void OnReceipt(const RogerReceipt& /*receipt*/) {}
  // An "aboutme" notice with its number.
  virtual void OnAboutMe(const int32_t& /*count*/) {}
  // An outgoing message got no echo within its time.
  virtual void OnSendTimeout(const std::u16string& /*message_id*/) {}

 protected:
  ~MsgPumpObserver() = default;
};

#endif  // WUZO_MSG_CHAT_MESSAGE_H_
