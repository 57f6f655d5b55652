// MsgManager: the chat store over table chat_message of wuzo.db, reached
// through the main-database connection of Profile. Carries no cache, so any
// number of objects may exist at once; the messaging pump owns one as its
// first observer, so every message it reports is stored before any screen
// hears of it.
//
// A message is identified by its sender and its id together: a peer chooses
// its own ids, so an id alone must never reach another sender's rows.
// Stored states move forward (3 -> 2 -> 5, 3 -> 4, 3 -> 6), with these ways
// back, each on a word that proves it: the owner's echo proves the broker
// routed a message that failed only for want of an answer (4 -> 2), and so
// does the broker's late confirmation; the broker's refusal or return
// proves that a receiver's queue did not take it, also after its echo or a
// time-out (2, 4 -> 6), and no echo lifts that; the owner sending a failed
// message again makes it sending once more (4, 6 -> 3). The refusal is kept
// in the row, so it outlives the run that heard it.
//
// History: FetchHistory downloads the service's first page of recent
// messages on a thread of its own and imports it on the UI thread;
// FetchOlderMessages replaces one conversation by the service's latest page
// of it, wholly on the calling thread.
//
// The store works on the program's shared main-database connection, or on a
// connection it is given: the messaging pump stores deliveries on one of
// its own, so that each commits in a transaction nobody else shares.
//
// Thread safety: no lock of its own; the shared connection serialises the
// statements. Used on the UI thread, and for FetchOlderMessages on any one
// thread. A store on a connection of its own is used by one thread.
#ifndef WUZO_MSG_MSG_MANAGER_H_
#define WUZO_MSG_MSG_MANAGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msg/chat_message.h"
#include "platform/win_types.h"

class HistoryThread;
struct WuzoUser;

namespace sql {
class Connection;
class Statement;
class Transaction;
}

class MsgManager : public MsgPumpObserver {
 public:
  // Messages per page of GetMessages and of the service's history.
  static constexpr int kPageSize = 10;

  // `db`: the connection to work on, not owned; null for the shared one.
  explicit MsgManager(sql::Connection* db = nullptr);
  virtual ~MsgManager();

  MsgManager(const MsgManager&) = delete;
  MsgManager& operator=(const MsgManager&) = delete;

  // Stores a message or moves its stored state forward. A received copy
  // (state 1) of the owner's own message, its echo, turns the waiting or
  // failed row (3, 4) into sent (2); a row the broker refused (6) stays so,
  // and `message.state` then says CHAT_STATE_REFUSED. The owner's message as
  // sending (3) turns a failed row (4, 6) back into sending. A new row from
  // another user asks for a "received" receipt. Sets `is_new` and `rowid`.
  // Returns true when the row exists afterwards; false, writing nothing,
  // when !IsStorable(message).
  bool AddMessage(ChatMessage& message);
  // False for a message the store refuses for what it is: one without a
  // conversation (empty or "0").
  static bool IsStorable(const ChatMessage& message);
  // Begins `transaction` (made on database()) as this store's own: false,
  // beginning nothing, when a transaction is already open on the connection
  // (what is written then would be committed or rolled back with somebody
  // else's) or when the database refuses to begin.
  bool BeginOwnTransaction(sql::Transaction* transaction);
  // The connection the store works on.
  sql::Connection* database() const { return Db(); }
  // Whether storing `message` owes its sender a "received" receipt: it is
  // another user's message as received.
  static bool OwesReceipt(const ChatMessage& message);
  // Every own message of the receipt's conversation in state 2 becomes 5.
  bool MarkConversationRead(const RogerReceipt& receipt);
  // Every row waiting in state 3 becomes 4 (the pump stopped).
  bool MarkSendingFailed();
  // The owner's message `id`, if still waiting in state 3, becomes 4.
  bool MarkMessageFailed(const std::u16string& id);
  // The broker's word on the owner's message `id`, and `message` gets its
  // row: CHAT_STATE_SENT (its confirmation) moves a sending or failed row
  // (3, 4); CHAT_STATE_REFUSED (its refusal or return) a sending, failed or
  // sent one (3, 4, 2); CHAT_STATE_FAILED (no echo will come) a sending one.
  // False when no row moved.
  bool SettleSending(const std::u16string& id, int32_t state, ChatMessage* message);
  // The ids of the owner's messages still sending (3).
  bool GetSendingIds(std::vector<std::u16string>* ids);
  // Deletes the "cache" folder of the data directory with everything in it,
  // then every chat message and conversation row. True when the rows went.
  bool ClearAll();
  // The last message written to every conversation, in the order they were
  // written (by rowid). Costs a few index look-ups per conversation, not a
  // look at every stored message.
  bool GetLastMessages(ChatMessageList* list);
  // One page of a conversation, newest first: the kPageSize rows before
  // `before_rowid` (0: the newest rows).
  bool GetMessages(const std::u16string& conversation_id, int32_t before_rowid,
                   ChatMessageList* list);
  bool DeleteConversation(const std::u16string& conversation_id);

  // UI thread (with a TYPE_UI MessageLoop): starts fetching the service's
  // recent messages. False, starting nothing, while a fetch runs (busy bit
  // 4) or when the thread does not start. When it ends (also after a
  // failure) kMsgHistoryFetched is posted to the thread that made this
  // object, after a good page was stored and its conversations with unread
  // messages were saved (WUZO_UNREAD_ID).
  bool FetchHistory();
  // Stores a history page (a JSON list, oldest last) and returns the ids of
  // the conversations with unread messages, joined by ",", in the order
  // stored. Stops at the first element that is not a message, with an
  // empty result.
  std::u16string ImportHistory(const std::string& body);
  // Fetches the service's latest page of the conversation with `peer_uid`
  // and, only when all of it reads, replaces the local conversation by it
  // in one transaction, with its pictures and voice clips fetched at once.
  // `list` receives the page's messages, oldest first. False (the local
  // conversation untouched) for a failed request, a status other than 200,
  // or a body that is not a list of messages.
  bool FetchOlderMessages(ChatMessageList* list, int64_t peer_uid);

  // Cuts at every "," (empty pieces skipped) and converts each piece.
  static void SplitConversationId(const std::u16string& conversation_id,
                                  std::vector<int64_t>* uids);
  static void ReadChatMessageRow(sql::Statement& statement, ChatMessage* message);
  // The title a conversation shows in the message list: the peer's name
  // from the user cache (empty when it knows none), or "群发(n)" for any
  // other number of uids. False only for a null `title`.
  static bool GetConversationTitle(const std::u16string& conversation_id, std::u16string* title);

  // MsgPumpObserver: stores messages, applies read receipts.
  void OnMessage(const ChatMessage& message) override;
  void OnReceipt(const RogerReceipt& receipt) override;
  void OnAboutMe(const int32_t& count) override;
  void OnSendTimeout(const std::u16string& message_id) override;

 protected:
  // Asks the messaging pump to confirm `message` to `sender_id`.
  virtual void RequestReceiveReceipt(int64_t sender_id, const ChatMessage& message);
  // Refreshes the user cache with the `users` a history message introduces
  // and queues the downloads of their avatars and of the message's media.
  virtual void RequestHistoryMedia(const std::vector<WuzoUser>& users,
                                   const ChatMessage& message);

 private:
  sql::Connection* Db() const;
  // A fresh statement, or an inactive one when there is no database or the
  // SQL does not prepare.
  void Prepare(const char* sql_text, sql::Statement* statement) const;
  // Runs `sql_text` with (sender_id, id) bound.
  bool RunScoped(const char* sql_text, int64_t sender_id, const std::u16string& id);
  bool ReadList(sql::Statement& statement, ChatMessageList* list);
  static void OnHistoryFetched(HANDLE thread, void* manager);

  sql::Connection* const db_;
  std::unique_ptr<HistoryThread> history_thread_;
  // Receives kMsgHistoryFetched.
  const DWORD creator_thread_id_;
};

// Posted to the thread that made the MsgManager when a history fetch ends.
const UINT kMsgHistoryFetched = 0x807D;

#endif  // WUZO_MSG_MSG_MANAGER_H_
