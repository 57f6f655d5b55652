// The message history the service keeps: the recent page fetched after
// login and the latest page of one conversation.
#include <memory>
#include <vector>

#include "app/sql/connection.h"
#include "base/json/json_reader.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "contact/contact.h"
#include "base/string_number_conversions.h"
#include "base/thread.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "http/oauth_http.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"

namespace {

// Signed GET of a history path; true only for status 200, with the body.
bool GetHistoryPage(const std::u16string& path, std::string* body) {
  // Builds the full REST URL from the path through Profile and signs the GET with OAuthHttp;
  // GetSigned fills both the body and the status.
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(path), nullptr);
  int status = 0;
  // A request that fails outright is logged with whatever status it reported, still 0 if none was
  // set. A completed request also fails unless its status is exactly 200, so the body of a 500
  // reply is never parsed.
  if (!http.GetSigned(body, &status)) {
    LOG(INFO) << "history request failed with status_code " << status;
    return false;
  }
  return status == 200;
}

std::unique_ptr<ListValue> ReadJsonList(const std::string& body) {
  // Anything that is not a JSON array gives null: an object, a scalar, or text that does not
  // parse. Callers treat that the same as a failed request.
  std::unique_ptr<Value> root(JSONReader::Read(body, false));
  if (!root || !root->IsType(Value::TYPE_LIST)) return nullptr;
  // Ownership moves from root to the returned ListValue; the IsType check above is what makes the
  // cast sound.
  return std::unique_ptr<ListValue>(static_cast<ListValue*>(root.release()));
}

// "unread_num" as an integer or a text of digits; 0 otherwise.
int64_t UnreadCount(const DictionaryValue& element) {
  Value* value = nullptr;
  // A missing key counts as no unread messages.
  if (!element.GetByKey(u"unread_num", &value)) return 0;
  int64_t count = 0;
  std::string text;
  // A JSON integer is returned as it is, so -3 comes back negative and fails the caller's > 0
  // test. A double such as 2.5, or a boolean, fails both branches and gives 0.
  if (value->IsType(Value::TYPE_INTEGER) && value->GetAsInteger64(&count)) return count;
  // Only non-empty text of ASCII digits, at most 18 characters, is summed. Eighteen digits stay
  // below 10^18, which fits int64_t, so the loop cannot overflow. "000000000000000003" gives 3,
  // while "-3", "3x" and the 20-digit "18446744073709551617" give 0.
  if (value->GetAsString(&text) && !text.empty() &&
      text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 18) {
    for (char c : text) count = count * 10 + (c - '0');
    return count;
  }
  return 0;
}

}  // namespace

// Downloads the first page of recent messages.
class HistoryThread : public base::Thread {
 public:
  // Joining here keeps body_ and succeeded_ alive until ThreadMain has returned, whichever path
  // drops the thread.
  ~HistoryThread() override { Join(); }
  bool succeeded() const { return succeeded_; }
  const std::string& body() const { return body_; }

 protected:
  // Runs on the worker thread and writes only body_ and succeeded_. The UI thread reads them after
  // Join in OnHistoryFetched.
  void ThreadMain() override {
    succeeded_ = GetHistoryPage(
        u"im/all.json?pagesize=" + UTF8ToWide(std::to_string(MsgManager::kPageSize)) + u"&page=1",
        &body_);
  }

 private:
  std::string body_;
  bool succeeded_ = false;
};

// The creating thread's id is kept so that OnHistoryFetched can post kMsgHistoryFetched to it.
MsgManager::MsgManager(sql::Connection* db) : db_(db), creator_thread_id_(GetCurrentThreadId()) {}

MsgManager::~MsgManager() {
  // A fetch may still be running. The pump stops watching the handle first, so OnHistoryFetched
  // cannot be called for this object; the reset then joins the thread, and clearing the busy bit
  // lets another store fetch.
  if (!history_thread_) return;
  base::MessageLoop* loop = base::MessageLoop::current();
  if (loop && loop->type() == base::MessageLoop::TYPE_UI && history_thread_->thread_handle())
    base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(
        history_thread_->thread_handle());
  history_thread_.reset();
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_HISTORY_FETCH, false);
}

bool MsgManager::FetchHistory() {
  LoginService* login = LoginService::GetInstance();
  // The busy bit lives in LoginService, not in this object, so it also refuses a fetch from a
  // second MsgManager while the first runs.
  if (login->GetStateFlags() & LoginService::BUSY_HISTORY_FETCH) return false;
  base::MessageLoop* loop = base::MessageLoop::current();
  // Watching the thread handle needs a UI message pump. Without one nothing starts and the bit
  // stays clear.
  if (!loop || loop->type() != base::MessageLoop::TYPE_UI) return false;
  // The bit is set before Start so that no second fetch can begin meanwhile; each failure path
  // below clears it again.
  login->SetStateFlag(LoginService::BUSY_HISTORY_FETCH, true);
  history_thread_ = std::make_unique<HistoryThread>();
  if (!history_thread_->Start()) {
    history_thread_.reset();
    login->SetStateFlag(LoginService::BUSY_HISTORY_FETCH, false);
    return false;
  }
  // The UI pump calls OnHistoryFetched on this thread once the thread handle is signalled, that
  // is, after ThreadMain has returned.
  base::MessageLoopForUI::current()->pump_ui()->WatchObject(history_thread_->thread_handle(),
                                                            &MsgManager::OnHistoryFetched, this);
  return true;
}

// static
void MsgManager::OnHistoryFetched(HANDLE thread, void* param) {
  auto* self = static_cast<MsgManager*>(param);
  // The watch is stopped first, so the signalled handle is not reported again.
  base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(thread);
  // history_thread_ is emptied here, so a later destructor finds no thread to unwatch or join.
  std::unique_ptr<HistoryThread> finished = std::move(self->history_thread_);
  finished->Join();
  // Only a 200 reply is imported. After a failure the saved unread ids stay as they were.
  if (finished->succeeded())
    Profile::GetInstance()->SetUnreadId(self->ImportHistory(finished->body()));
  finished.reset();
  // The notice is posted after a failure too, so a waiting screen always hears that the fetch
  // ended.
  PostThreadMessageW(self->creator_thread_id_, kMsgHistoryFetched, 0, 0);
  LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_HISTORY_FETCH, false);
}

std::u16string MsgManager::ImportHistory(const std::string& body) {
  std::unique_ptr<ListValue> list = ReadJsonList(body);
  if (!list) return std::u16string();
  std::u16string unread;
  // The page lists newest first, so it is walked from the end: stored oldest first, older messages
  // get lower rowids.
  for (size_t i = list->GetSize(); i-- > 0;) {
    DictionaryValue* element = nullptr;
    // An element that is not a JSON object is skipped. An object that ParseMessage rejects ends
    // the import with an empty result, and the rows stored before it stay.
    if (!list->GetDictionary(i, &element)) continue;
    ChatMessage message;
    std::vector<WuzoUser> users;
    if (!MsgPump::ParseMessage(*element, &message, &users)) return std::u16string();
    // Users are refreshed and media queued before AddMessage runs, whatever AddMessage then
    // decides.
    RequestHistoryMedia(users, message);
    AddMessage(message);
    // A conversation id is appended once for each element with a positive count, in storing order.
    if (UnreadCount(*element) > 0) {
      if (!unread.empty()) unread += u',';
      unread += message.conversation_id;
    }
  }
  return unread;
}

void MsgManager::RequestHistoryMedia(const std::vector<WuzoUser>& users,
                                     const ChatMessage& message) {
  // The second argument tells RefreshUsers whether the owner sent the message.
  MsgPump::RefreshUsers(users, message.sender_id == LoginService::GetInstance()->user_id());
  MsgPump::QueueMediaDownload(message);
}

bool MsgManager::FetchOlderMessages(ChatMessageList* list, int64_t peer_uid) {
  DCHECK(nullptr != list) << "NULL != msg_list";
  // The list is cleared first, so every failure hands back an empty list.
  list->clear();
  std::string body;
  // The path is im/more/<peer_uid>.json, with the same page size as the recent page.
  if (!GetHistoryPage(u"im/more/" + UTF8ToWide(Int64ToString(peer_uid)) + u".json?pagesize=" +
                          UTF8ToWide(std::to_string(kPageSize)) + u"&page=1",
                      &body)) {
    return false;
  }
  // Everything is read (and its media fetched) before the conversation is
  // touched, so a bad page leaves it as it was.
  std::unique_ptr<ListValue> page = ReadJsonList(body);
  if (!page) return false;
  ChatMessageList parsed;
  // The page is walked from the end like ImportHistory, so parsed ends up oldest first. Any
  // element ParseMessageAndDownload rejects returns before the database is touched.
  for (size_t i = page->GetSize(); i-- > 0;) {
    DictionaryValue* element = nullptr;
    if (!page->GetDictionary(i, &element)) continue;
    ChatMessage message;
    if (!MsgPump::ParseMessageAndDownload(*element, &message)) return false;
    parsed.push_back(message);
  }

  sql::Connection* db = Db();
  if (!db || !db->BeginTransaction()) return false;
  // A one-to-one conversation's id is the peer's uid as text, so this removes every local row of
  // that conversation inside the transaction.
  bool ok = DeleteConversation(UTF8ToWide(Int64ToString(peer_uid)));
  for (ChatMessage& message : parsed) {
    if (!ok) break;
    ok = AddMessage(message);
  }
  // A failed delete or insert rolls everything back, restoring the conversation as it was.
  if (!ok) {
    db->RollbackTransaction();
    return false;
  }
  if (!db->CommitTransaction()) return false;
  // The list receives the page only after the commit succeeded.
  list->swap(parsed);
  return true;
}
