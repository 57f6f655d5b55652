// The service's message history against the fake service.
#include <memory>
#include <string>

#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "fake_service/gate.h"
#include "gtest/gtest.h"
#include "msg/msg_manager.h"
#include "msg/msg_test_support.h"

namespace {

using fake_service::Reply;

// A message object as history pages carry it.
nlohmann::json Message(const std::string& id, int64_t sender, int64_t receiver,
                       const std::string& text) {
  // Every message here has the same shape: a sender object with id and name, a receiver list
  // holding one such object, text content, a fixed timestamp and a status object.
  return {{"id", id},
          {"sender", {{"id", sender}, {"name", "s"}}},
          {"receiver", {{{"id", receiver}, {"name", "r"}}}},
          {"content", {{"text", text}}},
          {"timestamp", 1300000000000LL},
          {"status", {{"sms_send", 1}}}};
}

// Counts kMsgHistoryFetched and ends the run at the first.
class FetchWatcher : public base::MessagePumpDispatcher {
 public:
  bool Dispatch(const MSG& message) override {
    // Only a thread message (no window) of kMsgHistoryFetched counts. Everything else is
    // dispatched normally, which keeps the UI pump, and with it the thread-handle watch, working.
    if (message.message == kMsgHistoryFetched && !message.hwnd) {
      ++fetched;
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
  }
  int fetched = 0;
};

// Received receipts are not this test's concern.
class QuietManager : public MsgManager {
 protected:
  // Counts the requests instead of passing them to the pump, so no receipt goes out during the
  // test.
  void RequestReceiveReceipt(int64_t, const ChatMessage&) override { ++receipts; }

 public:
  int receipts = 0;
};

class HistoryTest : public msg_testing::ServicePhoneTest {
 protected:
  // Logs in against the fake service so that FetchHistory's signed request reaches it.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LogInWithService(owner_)); }

  int64_t Owner() const { return owner_.uid; }
  msg_testing::Owner owner_;
};

TEST_F(HistoryTest, RecentPageIsStoredWithItsUnreadConversations) {
  // The page lists newest first. Conversation 56 ("1" as text) and 12 (2) are unread; 34 (0) and
  // the owner's own message d, which has no count, are not. Stored oldest first, the result is
  // "56,12".
  nlohmann::json page = nlohmann::json::array();
  page.push_back(Message("a", 12, Owner(), "newest"));
  page.back()["unread_num"] = 2;
  page.push_back(Message("b", 34, Owner(), "older"));
  page.back()["unread_num"] = 0;
  page.push_back(Message("c", 56, Owner(), "oldest"));
  page.back()["unread_num"] = "1";
  page.push_back(Message("d", Owner(), 78, "own"));
  service_->SetReplies("im/all.json", {Reply::Json(200, page)});

  base::MessageLoopForUI loop;
  QuietManager manager;
  FetchWatcher watcher;
  ASSERT_TRUE(manager.FetchHistory());
  loop.Run(&watcher);
  EXPECT_EQ(1, watcher.fetched);
  EXPECT_EQ(u"56,12", Profile::GetInstance()->GetUnreadId());
  EXPECT_EQ(4, RowCount());
  // The state comes from ParseMessage; both the peer's message and the owner's own one are
  // expected as sent.
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(12, "a"));
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(Owner(), "d"));
  // The busy bit must be clear again once the notice has been handled.
  EXPECT_EQ(0u, LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_HISTORY_FETCH);
  ASSERT_EQ(1u, service_->RequestsTo("im/all.json").size());
  EXPECT_EQ("pagesize=10&page=1", service_->RequestsTo("im/all.json")[0].query);

  // The same page again adds nothing.
  EXPECT_EQ(u"56,12", manager.ImportHistory(page.dump()));
  // Rows are matched by sender and id, so a second import adds none. It still reports the same
  // unread ids, because those come from the page's counts, not from whether a row was new.
  EXPECT_EQ(4, RowCount());
}

// "unread_num" counts when it is a positive integer or a text of digits
// alone whose value a count can hold.
TEST_F(HistoryTest, OnlyAPositiveCountMarksAConversationUnread) {
  // 2.5 and true fail both branches of UnreadCount; the 2^64 + 1 text has 20 digits and fails the
  // 18-character limit.
  const struct {
    nlohmann::json count;
    bool unread;
  } cases[] = {
      {3, true},
      {"3", true},
      {"000000000000000003", true},
      {0, false},
      {"0", false},
      {-3, false},
      {"-3", false},
      {"3x", false},
      {"", false},
      {2.5, false},
      {true, false},
      {"18446744073709551617", false},  // 2^64 + 1: past what a count holds
  };
  QuietManager manager;
  // Each case uses a new sender and so a new conversation; an earlier case cannot show up in a
  // later result.
  int64_t sender = 12;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count.dump());
    nlohmann::json page = nlohmann::json::array();
    page.push_back(Message("u" + std::to_string(sender), sender, Owner(), "t"));
    page.back()["unread_num"] = c.count;
    EXPECT_EQ(c.unread ? UTF8ToWide(std::to_string(sender)) : u"",
              manager.ImportHistory(page.dump()));
    ++sender;
  }
}

TEST_F(HistoryTest, OneFetchAtATimeAndFailuresKeepTheUnreadIds) {
  auto gate = std::make_shared<fake_service::Gate>();
  // The gate holds the 500 reply, so the fetch is still running while the refused calls below are
  // made.
  service_->SetReplies("im/all.json", {Reply::Json(500, {}).HeldBy(gate)});
  Profile::GetInstance()->SetUnreadId(u"9");
  base::MessageLoopForUI loop;
  MsgManager manager, other;
  FetchWatcher watcher;
  ASSERT_TRUE(manager.FetchHistory());
  // other is a different MsgManager, yet the busy bit in LoginService refuses it too.
  EXPECT_FALSE(other.FetchHistory());
  EXPECT_FALSE(manager.FetchHistory());
  gate->Open();
  loop.Run(&watcher);
  EXPECT_EQ(1, watcher.fetched);
  // A failed fetch imports nothing, so the unread ids saved before it stay.
  EXPECT_EQ(u"9", Profile::GetInstance()->GetUnreadId());
  // The refused calls sent no request.
  EXPECT_EQ(1u, service_->RequestsTo("im/all.json").size());
  // Free again.
  service_->SetReplies("im/all.json", {Reply::Json(200, nlohmann::json::array())});
  // The bit is clear once the first fetch has ended, so the other store may fetch. An empty list
  // imports as an empty unread string, which replaces "9".
  ASSERT_TRUE(other.FetchHistory());
  loop.Run(&watcher);
  EXPECT_EQ(u"", Profile::GetInstance()->GetUnreadId());
}

TEST_F(HistoryTest, ImportStopsAtTheFirstElementThatIsNoMessage) {
  QuietManager manager;
  struct Case {
    const char* name;
    std::string body;
    int rows;
    std::u16string unread;
  } cases[] = {
      {"not a list", R"({"id":"x"})", 0, u""},
      {"empty list", "[]", 0, u""},
      {"bad element in the middle (walked from the end)",
       "[" + Message("n1", 12, Owner(), "t").dump() + R"(,{"id":"bad"},)" +
           Message("n2", 13, Owner(), "t").dump() + "]",
       1, u""},
  };
  // In the third case, walking from the end stores n2 first; the bad object then stops the import,
  // so n1 is never stored and the result is empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.unread, manager.ImportHistory(c.body));
    EXPECT_EQ(c.rows, RowCount());
  }
  // n2 is the one row the third case left behind.
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(13, "n2"));
}

TEST_F(HistoryTest, OlderMessagesReplaceTheConversationOnlyWhenTheyRead) {
  QuietManager manager;
  ChatMessage local;
  local.id = u"local";
  local.sender_id = 12;
  local.conversation_id = u"12";
  local.state = CHAT_STATE_RECEIVED;
  ASSERT_TRUE(manager.AddMessage(local));
  nlohmann::json page = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) page.push_back(Message("m" + std::to_string(i), 12, Owner(), "t"));
  // Read from the end, the bad object comes first and fails the whole page before anything is
  // stored.
  std::string not_messages = "[" + Message("ok", 12, Owner(), "t").dump() + R"(,{"id":"bad"}])";

  struct Case {
    const char* name;
    Reply reply;
    bool result;
    int rows;
  } cases[] = {
      {"service error", Reply::Json(500, {}), false, 1},
      {"not a list", Reply::Json(200, {{"error", "x"}}), false, 1},
      {"a list with something else in it", Reply::Raw(200, not_messages, "application/json"), false,
       1},
      {"ten messages", Reply::Json(200, page), true, 10},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_->SetReplies("im/more/12.json", {c.reply});
    ChatMessageList list;
    // The list is seeded so that the test shows FetchOlderMessages clearing it, also when it
    // fails.
    list.push_back(local);
    EXPECT_EQ(c.result, manager.FetchOlderMessages(&list, 12));
    EXPECT_EQ(c.rows, RowCount());
    EXPECT_EQ(c.result ? 10u : 0u, list.size());
    // After a successful replacement the local row is gone, and StoredState is expected to give 0
    // for it.
    EXPECT_EQ(c.result ? 0 : CHAT_STATE_RECEIVED, StoredState(12, "local"));
  }
  // The last request carries the same page size as the recent page.
  EXPECT_EQ("pagesize=10&page=1", service_->RequestsTo("im/more/12.json").back().query);
}

}  // namespace
