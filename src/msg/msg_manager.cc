/*
 * Stores chat messages in the chat_message table, using either a connection of its own or the
 * profile's main database, and moves each row's state only along allowed steps. AddMessage first
 * applies the incoming state to an existing row with the same sender and id, then inserts the
 * message if it is absent and reads back its rowid and stored state. SettleSending applies the
 * broker's answer to an own sending row and returns the updated row. Messages are read back as the
 * last one of each conversation, or as pages of kPageSize ordered by rowid, all through
 * ReadChatMessageRow.
 */
#include "msg/msg_manager.h"

#include <sqlite3.h>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "app/sql/transaction.h"
#include "base/file_util.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/wuzo_user_manager.h"
#include "msg/msg_pump.h"
#include "platform/kernel/thread.h"

sql::Connection* MsgManager::Db() const {
  // A null db_ selects the profile's main database, which can itself be null; Prepare then leaves
  // the statement invalid.
  return db_ ? db_ : Profile::GetInstance()->GetMainDatabase();
}

// Leaves `statement` unassigned when no connection is available, so is_valid tells the caller
// whether to go on.
void MsgManager::Prepare(const char* sql_text, sql::Statement* statement) const {
  // A connection of the store's own is used by one thread: its statements
  // are compiled once. The shared one's are not, being used by several.
  if (db_)
    statement->Assign(db_->GetCachedStatement(sql::StatementID(0, sql_text), sql_text));
  else if (sql::Connection* shared = Db())
    statement->Assign(shared->GetUniqueStatement(sql_text));
}

// Binds the sender as parameter 0 and the id, converted to UTF-8, as parameter 1; a statement that
// cannot be prepared gives false without running.
bool MsgManager::RunScoped(const char* sql_text, int64_t sender_id, const std::u16string& id) {
  sql::Statement statement;
  Prepare(sql_text, &statement);
  if (!statement.is_valid()) return false;
  statement.BindInt64(0, sender_id);
  statement.BindString(1, WideToUTF8(id));
  return statement.Run();
}

// static
bool MsgManager::OwesReceipt(const ChatMessage& message) {
  // A receipt is owed only for a message from someone else that is still in the received state.
  return message.sender_id != LoginService::GetInstance()->user_id() &&
         message.state == CHAT_STATE_RECEIVED;
}


// static
bool MsgManager::IsStorable(const ChatMessage& message) {
  // A message with an empty conversation id or the id "0" is never stored.
  return !message.conversation_id.empty() && message.conversation_id != u"0";
}

bool MsgManager::AddMessage(ChatMessage& message) {
  if (!IsStorable(message)) return false;
  // Cleared first, so it ends true only when this call inserted the row.
  message.is_new = false;
  const bool own = message.sender_id == LoginService::GetInstance()->user_id();

  if (message.state == CHAT_STATE_RECEIVED) {
    // The echo of an own message (only the owner's rows are ever sending or
    // failed): the broker routed it, so it was sent, also when its wait was
    // called over first; but not when the broker refused it (6): the echo
    // then comes from the owner's own queue, not the receiver's.
    if (own) {
      // Own sending (3) or failed (4) rows become sent (2); a refused (6) row is left alone.
      RunScoped("UPDATE chat_message SET state=2 WHERE sender_id=? AND id=? AND state IN (3,4);",
                message.sender_id, message.id);
    }
  } else {
    // Only forward: a late or replayed state never undoes a later one. The
    // one way back is the owner sending a failed message again.
    sql::Statement update;
    // Allowed steps: sending to sent or failed, sent to read (5), and failed or refused back to
    // sending only for the owner's own message (?4). For example, a replayed sent (2) that reaches
    // a row already read (5) matches no clause and changes nothing.
    Prepare("UPDATE chat_message SET state=?1 WHERE sender_id=?2 AND id=?3 AND "
            "((state=3 AND ?1 IN (2,4)) OR (state=2 AND ?1=5) OR "
            "(state IN (4,6) AND ?1=3 AND ?4));",
            &update);
    if (update.is_valid()) {
      update.BindInt(0, message.state);
      update.BindInt64(1, message.sender_id);
      update.BindString(2, WideToUTF8(message.id));
      update.BindBool(3, own);
      update.Run();
    }
  }

  sql::Statement insert;
  // OR IGNORE leaves a conflicting stored row unchanged, so a replay only reaches the update above
  // and the read-back below.
  Prepare("INSERT OR IGNORE INTO chat_message (id, conversation_id, sender_id, receiver_id, "
          "time_send, time_receive, content, client_id, state , file_path, file_type, sent) "
          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?);",
          &insert);
  if (!insert.is_valid()) return false;
  insert.BindString(0, WideToUTF8(message.id));
  insert.BindString(1, WideToUTF8(message.conversation_id));
  insert.BindInt64(2, message.sender_id);
  insert.BindInt64(3, message.receiver_id);
  insert.BindInt64(4, message.time_send);
  insert.BindInt64(5, message.time_receive);
  insert.BindString(6, WideToUTF8(message.content));
  insert.BindInt(7, message.client_id);
  insert.BindInt(8, message.state);
  insert.BindString(9, WideToUTF8(message.file_path));
  insert.BindInt(10, message.file_type);
  // New rows always start with sent false.
  insert.BindBool(11, false);
  if (!insert.Run()) return false;

  // A change count of 0 means the insert was ignored: no receipt is asked for, and the row is
  // looked up below.
  if (Db()->GetLastChangeCount() > 0) {
    if (OwesReceipt(message)) RequestReceiveReceipt(message.sender_id, message);
    message.is_new = true;
    // On a connection of its own nobody else inserts in between.
    if (db_) {
      // The rowid is narrowed to 32 bits.
      message.rowid = static_cast<int32_t>(db_->GetLastInsertRowId());
      return true;
    }
  }

  // Reached for an ignored insert, or for a new row on the shared connection, where the last
  // insert rowid could come from another thread's insert.
  sql::Statement row;
  Prepare("SELECT rowid, state FROM chat_message WHERE sender_id=? AND id=?;", &row);
  if (!row.is_valid()) return false;
  row.BindInt64(0, message.sender_id);
  row.BindString(1, WideToUTF8(message.id));
  if (!row.Step()) return false;
  message.rowid = row.ColumnInt(0);
  // An own echo of a row that stayed refused is reported to the caller as refused, because the
  // update above did not touch that row.
  if (own && message.state == CHAT_STATE_RECEIVED && row.ColumnInt(1) == CHAT_STATE_REFUSED)
    message.state = CHAT_STATE_REFUSED;
  return true;
}

bool MsgManager::BeginOwnTransaction(sql::Transaction* transaction) {
  sql::Connection* db = Db();
  // Begins only when the connection has no transaction open (autocommit on), so it never nests
  // inside a caller's transaction.
  return db && db->db() && sqlite3_get_autocommit(db->db()) && transaction->Begin();
}

void MsgManager::RequestReceiveReceipt(int64_t sender_id, const ChatMessage& message) {
  MsgPump::GetInstance()->PostReceiveReceipt(sender_id, message);
}

bool MsgManager::MarkConversationRead(const RogerReceipt& receipt) {
  sql::Statement statement;
  // Only sent (2) rows become read; sending or failed rows stay as they are. The receipt's peer is
  // matched against conversation_id.
  Prepare("UPDATE chat_message SET state=5 WHERE conversation_id=? AND state=2;", &statement);
  if (!statement.is_valid()) return false;
  statement.BindString(0, WideToUTF8(receipt.peer));
  return statement.Run();
}

bool MsgManager::MarkSendingFailed() {
  sql::Connection* db = Db();
  // Every sending row of any sender becomes failed; this runs on the connection directly, not
  // through Prepare.
  return db && db->Execute("UPDATE chat_message SET state=4 WHERE state=3");
}

bool MsgManager::MarkMessageFailed(const std::u16string& id) {
  return RunScoped("UPDATE chat_message SET state=4 WHERE sender_id=? AND id=? AND state=3;",
                   LoginService::GetInstance()->user_id(), id);
}

bool MsgManager::SettleSending(const std::u16string& id, int32_t state, ChatMessage* message) {
  const int64_t owner = LoginService::GetInstance()->user_id();
  // From sending any answer is taken, from failed only sent or refused, and from sent only
  // refused. For example, refused arriving after the echo set the row to sent still turns it
  // refused.
  sql::Statement update;
  // The broker's answer may come after the echo or after the wait for it
  // was called over.
  Prepare("UPDATE chat_message SET state=?1 WHERE sender_id=?2 AND id=?3 AND "
          "(state=3 OR (state=4 AND ?1 IN (2,6)) OR (state=2 AND ?1=6));",
          &update);
  if (!update.is_valid()) return false;
  update.BindInt(0, state);
  update.BindInt64(1, owner);
  update.BindString(2, WideToUTF8(id));
  // When no row matched (the answer is stale or not an allowed step), false is returned without
  // reading.
  if (!update.Run() || Db()->GetLastChangeCount() == 0) return false;
  sql::Statement row;
  // rowid,* gives ReadChatMessageRow the rowid column next to the table's own columns.
  Prepare("SELECT rowid,* FROM chat_message WHERE sender_id=? AND id=?;", &row);
  row.BindInt64(0, owner);
  row.BindString(1, WideToUTF8(id));
  if (!row.Step()) return false;
  ReadChatMessageRow(row, message);
  return true;
}

bool MsgManager::GetSendingIds(std::vector<std::u16string>* ids) {
  // Only the current user's rows in the sending state are listed.
  ids->clear();
  sql::Statement statement;
  Prepare("SELECT id FROM chat_message WHERE sender_id=? AND state=3;", &statement);
  if (!statement.is_valid()) return false;
  statement.BindInt64(0, LoginService::GetInstance()->user_id());
  while (statement.Step()) ids->push_back(UTF8ToWide(statement.ColumnString(0)));
  return true;
}

bool MsgManager::ClearAll() {
  Profile* profile = Profile::GetInstance();
  // The cache folder is deleted, and both tables are emptied on the main database even when the
  // store has a connection of its own.
  file_util::DeleteFilePath(profile->GetDataDir().Append(u"cache"), true);
  sql::Connection* db = profile->GetMainDatabase();
  return db && db->Execute("DELETE FROM chat_message;DELETE FROM chat_conversation;");
}

bool MsgManager::GetLastMessages(ChatMessageList* list) {
  list->clear();
  sql::Statement statement;
  // The conversations are found by stepping through the index on
  // conversation_id from one to the next, and each one's last row is that
  // index's last entry for it: a few index look-ups per conversation,
  // however many messages the store holds. The few rows are put in the order
  // of their rowids here (the last written last): sorting them in the
  // statement, or matching them with IN, costs SQLite a temporary table
  // more than the look-ups themselves.
  Prepare("WITH RECURSIVE conversation(id) AS ("
          "SELECT MIN(conversation_id) FROM chat_message "
          "UNION ALL SELECT (SELECT MIN(conversation_id) FROM chat_message "
          "WHERE conversation_id>conversation.id) FROM conversation WHERE id IS NOT NULL) "
          "SELECT m.rowid,m.* FROM conversation CROSS JOIN chat_message m "
          "WHERE conversation.id IS NOT NULL AND m.rowid=(SELECT t.rowid FROM chat_message t "
          "WHERE t.conversation_id=conversation.id ORDER BY t.rowid DESC LIMIT 1);",
          &statement);
  if (!ReadList(statement, list)) return false;
  // For example, last rows with rowids 12, 40 and 7 come out as 7, 12, 40, with the conversation
  // written to last at the end.
  list->sort([](const ChatMessage& a, const ChatMessage& b) { return a.rowid < b.rowid; });
  return true;
}

bool MsgManager::GetMessages(const std::u16string& conversation_id, int32_t before_rowid,
                             ChatMessageList* list) {
  list->clear();
  sql::Statement statement;
  // A before_rowid of 0 asks for the newest page; otherwise only rows older than it are returned,
  // newest first.
  if (before_rowid == 0) {
    Prepare("SELECT rowid,* FROM chat_message WHERE conversation_id=? "
            "ORDER BY rowid DESC LIMIT ?;",
            &statement);
  } else {
    Prepare("SELECT rowid,* FROM chat_message WHERE conversation_id=? AND rowid<? "
            "ORDER BY rowid DESC LIMIT ?;",
            &statement);
  }
  if (!statement.is_valid()) return false;
  int index = 0;
  statement.BindString(index++, WideToUTF8(conversation_id));
  // The parameter index shifts so that kPageSize always binds to the last placeholder.
  if (before_rowid != 0) statement.BindInt(index++, before_rowid);
  statement.BindInt(index, kPageSize);
  return ReadList(statement, list);
}

bool MsgManager::ReadList(sql::Statement& statement, ChatMessageList* list) {
  if (!statement.is_valid()) return false;
  while (statement.Step()) {
    ChatMessage message;
    ReadChatMessageRow(statement, &message);
    // Rows are appended in the order the statement yields them.
    list->push_back(message);
  }
  return true;
}

bool MsgManager::DeleteConversation(const std::u16string& conversation_id) {
  sql::Statement statement;
  Prepare("DELETE FROM chat_message WHERE conversation_id=?;", &statement);
  if (!statement.is_valid()) return false;
  statement.BindString(0, WideToUTF8(conversation_id));
  return statement.Run();
}

// Empty pieces are skipped: "12,,34," gives 12 and 34. The loop runs while start <= size so that
// the last piece, with no comma after it, is still read.
void MsgManager::SplitConversationId(const std::u16string& conversation_id,
                                     std::vector<int64_t>* uids) {
  size_t start = 0;
  while (start <= conversation_id.size()) {
    size_t comma = conversation_id.find(u',', start);
    if (comma == std::u16string::npos) comma = conversation_id.size();
    if (comma > start)
      uids->push_back(WideStringToInt64Value(conversation_id.substr(start, comma - start)));
    start = comma + 1;
  }
}

bool MsgManager::GetConversationTitle(const std::u16string& conversation_id,
                                      std::u16string* title) {
  if (!title) return false;
  std::vector<int64_t> uids;
  SplitConversationId(conversation_id, &uids);
  // Anything but exactly one id, including none, gets a title made of a fixed prefix and the id
  // count.
  if (uids.size() != 1) {
    *title = u"群发(" + Int64ToWString(static_cast<int64_t>(uids.size())) + u")";
    return true;
  }
  WuzoUser user;
  title->clear();
  // An unknown user leaves the title empty and still returns true.
  if (WuzoUserManager().GetUser(uids[0], &user)) *title = user.realname;
  return true;
}

void MsgManager::ReadChatMessageRow(sql::Statement& statement, ChatMessage* message) {
  message->id = UTF8ToWide(statement.ColumnStringByName("id"));
  message->conversation_id = UTF8ToWide(statement.ColumnStringByName("conversation_id"));
  message->sender_id = statement.ColumnInt64ByName("sender_id");
  message->receiver_id = statement.ColumnInt64ByName("receiver_id");
  message->time_send = statement.ColumnInt64ByName("time_send");
  message->time_receive = statement.ColumnInt64ByName("time_receive");
  message->content = UTF8ToWide(statement.ColumnStringByName("content"));
  message->client_id = statement.ColumnIntByName("client_id");
  message->state = statement.ColumnIntByName("state");
  message->file_path = UTF8ToWide(statement.ColumnStringByName("file_path"));
  message->file_type = statement.ColumnIntByName("file_type");
  message->sent = statement.ColumnBoolByName("sent");
  // Needs a statement that selects rowid next to the row, as each query here does.
  message->rowid = statement.ColumnIntByName("rowid");
}

void MsgManager::OnMessage(const ChatMessage& message) {
  // AddMessage writes rowid and is_new back, so it works on a copy of the const message.
  ChatMessage copy = message;
  AddMessage(copy);
}

void MsgManager::OnReceipt(const RogerReceipt& receipt) {
  // Only a read receipt changes the store.
  if (receipt.state == CHAT_STATE_READ) MarkConversationRead(receipt);
}

void MsgManager::OnAboutMe(const int32_t&) {}

void MsgManager::OnSendTimeout(const std::u16string&) {}
