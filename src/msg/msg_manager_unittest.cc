/*
 * Checks MsgManager's chat store on a logged-in test database. The tests cover which messages it
 * accepts, how stored states move on echoes, history and the broker's word, and how the
 * sender-and-id pair keeps different senders' rows apart. They also cover read receipts, failure
 * marking, paging, the last-message list, titles and the splitting of conversation ids.
 * RecordingStore captures the receipts the store would request instead of sending them, and
 * Message builds every input with the same content. Rows are added through the store and read back
 * with StoredState and RowCount from the fixture base.
 */
#include "msg/msg_manager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "contact/wuzo_user_manager.h"
#include "gtest/gtest.h"
#include "msg/msg_test_support.h"

namespace {

// The owner's uid, the same one SetUp logs in with.
const int64_t kOwner = msg_testing::Owner().uid;
// Also names the one-to-one conversation "12" with this peer.
constexpr int64_t kPeer = 12;

// Records the receipts the store asks for instead of posting them.
class RecordingStore : public MsgManager {
 public:
  // Each requested receipt as (sender, message id), in the order asked.
  std::vector<std::pair<int64_t, std::u16string>> receipts;

 protected:
  void RequestReceiveReceipt(int64_t sender_id, const ChatMessage& message) override {
    receipts.emplace_back(sender_id, message.id);
  }
};

ChatMessage Message(const char16_t* id, int64_t sender, const char16_t* conversation, int state) {
  ChatMessage message;
  message.id = id;
  message.sender_id = sender;
  message.conversation_id = conversation;
  message.state = state;
  // The content is fixed to "hi" so that pages can be checked for it.
  message.content = u"hi";
  return message;
}

class MsgManagerTest : public msg_testing::LoggedInPhoneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LogIn(msg_testing::Owner())); }

  // Takes the message by value, so the is_new and rowid that AddMessage writes are dropped. Tests
  // that check them call store_.AddMessage directly.
  bool Add(ChatMessage message) { return store_.AddMessage(message); }

  RecordingStore store_;
};

TEST_F(MsgManagerTest, MessageWithoutConversationIsNotStored) {
  // An empty id and "0" both mean no conversation. IsStorable refuses both before any write, so
  // neither a row nor a receipt results.
  for (const char16_t* conversation : {u"", u"0"}) {
    ChatMessage message = Message(u"m1", kPeer, conversation, CHAT_STATE_RECEIVED);
    EXPECT_FALSE(store_.AddMessage(message));
  }
  EXPECT_EQ(0, RowCount());
  EXPECT_TRUE(store_.receipts.empty());
}

TEST_F(MsgManagerTest, ReceivedMessageIsStoredOnceWithOneReceipt) {
  ChatMessage first = Message(u"m1", kPeer, u"12", CHAT_STATE_RECEIVED);
  ASSERT_TRUE(store_.AddMessage(first));
  EXPECT_TRUE(first.is_new);
  EXPECT_GT(first.rowid, 0);
  ChatMessage again = Message(u"m1", kPeer, u"12", CHAT_STATE_RECEIVED);
  // Same sender and same id, so the first row is found: not new, same rowid, and no second
  // receipt.
  ASSERT_TRUE(store_.AddMessage(again));
  EXPECT_FALSE(again.is_new);
  EXPECT_EQ(first.rowid, again.rowid);
  EXPECT_EQ(1, RowCount());
  ASSERT_EQ(1u, store_.receipts.size());
  EXPECT_EQ(kPeer, store_.receipts[0].first);
  EXPECT_EQ(u"m1", store_.receipts[0].second);
}

// Each row: what is stored first, then what arrives, and the state of the
// first row afterwards.
TEST_F(MsgManagerTest, StatesOnlyMoveForwardAndOnlyForTheirSender) {
  struct Case {
    const char* name;
    int stored_state;
    int64_t arriving_sender;
    int arriving_state;
    int expected;
  } cases[] = {
      {"echo turns sending into sent", 3, kOwner, 1, 2},
      // The broker routed it, though its wait was called over first.
      {"echo turns a failed message into sent", 4, kOwner, 1, 2},
      {"echo leaves a read message read", 5, kOwner, 1, 5},
      {"history marks sending as sent", 3, kOwner, 2, 2},
      {"history marks sent as read", 2, kOwner, 5, 5},
      {"history cannot take read back to sent", 5, kOwner, 2, 5},
      {"sending a failed message again makes it sending", 4, kOwner, 3, 3},
      {"a peer reusing the id cannot make a failed message sending", 4, kPeer, 3, 4},
      {"history cannot take sent back to sending", 2, kOwner, 3, 2},
      {"a peer reusing the id cannot mark it sent", 3, kPeer, 1, 3},
      {"a peer reusing the id cannot fail it", 3, kPeer, 4, 3},
      // The broker refused it: the echo came from the owner's own queue.
      {"echo leaves a refused message refused", 6, kOwner, 1, 6},
      {"sending a refused message again makes it sending", 6, kOwner, 3, 3},
      {"a peer reusing the id cannot make a refused message sending", 6, kPeer, 3, 6},
  };
  // Each case gets a fresh id, so cases share no rows. Arriving messages from kPeer share the id
  // but belong to another sender, so they make a row of their own instead of moving the owner's.
  // For example, stored 4 with the owner's 1 gives 2, while with the peer's 3 it stays 4.
  int n = 0;
  for (const Case& c : cases) {
    std::u16string id = u"own-" + UTF8ToWide(std::to_string(n++));
    ASSERT_TRUE(Add(Message(id.c_str(), kOwner, u"12", c.stored_state))) << c.name;
    ChatMessage arriving = Message(id.c_str(), c.arriving_sender, u"12", c.arriving_state);
    ASSERT_TRUE(store_.AddMessage(arriving)) << c.name;
    // Read by the owner and the id, which finds the row stored first.
    EXPECT_EQ(c.expected, StoredState(kOwner, WideToUTF8(id))) << c.name;
  }
}

// Each row: the stored state, the broker's word, and the state afterwards.
TEST_F(MsgManagerTest, TheBrokersWordMovesOnlyWhatItProves) {
  struct Case {
    const char* name;
    int stored;
    int word;
    int expected;
  } cases[] = {
      {"a confirmation makes sending sent", 3, 2, 2},
      {"a late confirmation makes a timed-out message sent", 4, 2, 2},
      {"a confirmation cannot undo a refusal", 6, 2, 6},
      {"a confirmation leaves a read message read", 5, 2, 5},
      {"a refusal fails a sending message", 3, 6, 6},
      {"a refusal after the echo fails a sent message", 2, 6, 6},
      {"a late refusal keeps a timed-out message from its echo", 4, 6, 6},
      {"a refusal leaves a read message read", 5, 6, 5},
      {"no echo to come fails a sending message", 3, 4, 4},
      {"no echo to come leaves a sent message sent", 2, 4, 2},
      {"no echo to come leaves a refused message refused", 6, 4, 6},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string id = u"own-" + UTF8ToWide(std::to_string(n++));
    // A peer's row with the same id is added so the test can show that SettleSending, which takes
    // no sender, still moves only the owner's row.
    ASSERT_TRUE(Add(Message(id.c_str(), kOwner, u"12", c.stored)));
    // A peer's message under the same id is not the owner's.
    ASSERT_TRUE(Add(Message(id.c_str(), kPeer, u"12", CHAT_STATE_RECEIVED)));
    ChatMessage settled;
    // SettleSending returns true exactly when the state changed. Stored 3 with word 2 becomes 2
    // and gives true; stored 5 with word 2 stays 5 and gives false.
    EXPECT_EQ(c.expected != c.stored, store_.SettleSending(id, c.word, &settled));
    EXPECT_EQ(c.expected, StoredState(kOwner, WideToUTF8(id)));
    EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(kPeer, WideToUTF8(id)));
    // settled is filled only when a row moved, so it is checked only then.
    if (c.expected != c.stored) {
      EXPECT_EQ(id, settled.id);
      EXPECT_EQ(c.expected, settled.state);
    }
  }
}

TEST_F(MsgManagerTest, TheEchoOfARefusedMessageSaysItStaysRefused) {
  ASSERT_TRUE(Add(Message(u"refused", kOwner, u"12", CHAT_STATE_SENDING)));
  ChatMessage settled;
  // "refused" reaches 6 through the broker's refusal and "late" reaches 4 through a time-out.
  // Their echoes then differ: the first is told 6 and stays 6, the second keeps 1 in the message
  // while its row becomes 2.
  ASSERT_TRUE(store_.SettleSending(u"refused", CHAT_STATE_REFUSED, &settled));
  ASSERT_TRUE(Add(Message(u"late", kOwner, u"12", CHAT_STATE_SENDING)));
  ASSERT_TRUE(store_.MarkMessageFailed(u"late"));
  const struct {
    const char16_t* id;
    int told;
    int stored;
  } cases[] = {{u"refused", CHAT_STATE_REFUSED, CHAT_STATE_REFUSED},
               {u"late", CHAT_STATE_RECEIVED, CHAT_STATE_SENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.id));
    ChatMessage echo = Message(c.id, kOwner, u"12", CHAT_STATE_RECEIVED);
    ASSERT_TRUE(store_.AddMessage(echo));
    EXPECT_EQ(c.told, echo.state);
    EXPECT_EQ(c.stored, StoredState(kOwner, WideToUTF8(c.id)));
  }
}

TEST_F(MsgManagerTest, SameIdFromTwoSendersIsTwoMessages) {
  ASSERT_TRUE(Add(Message(u"m1", 12, u"12", CHAT_STATE_RECEIVED)));
  // Same id from senders 12 and 13 gives two rows and two receipts, since a row is keyed by sender
  // and id together.
  ASSERT_TRUE(Add(Message(u"m1", 13, u"13", CHAT_STATE_RECEIVED)));
  EXPECT_EQ(2, RowCount());
  EXPECT_EQ(2u, store_.receipts.size());
}

TEST_F(MsgManagerTest, OwnMessagesAskForNoReceipt) {
  // The owner's own messages owe no receipt, even as received and in the group conversation
  // "12,34".
  ASSERT_TRUE(Add(Message(u"o1", kOwner, u"12,34", CHAT_STATE_RECEIVED)));
  ASSERT_TRUE(Add(Message(u"o2", kOwner, u"12", CHAT_STATE_SENDING)));
  EXPECT_TRUE(store_.receipts.empty());
}

TEST_F(MsgManagerTest, ReadReceiptMovesOnlySentMessagesOfItsConversation) {
  ASSERT_TRUE(Add(Message(u"sent", kOwner, u"12", CHAT_STATE_SENT)));
  ASSERT_TRUE(Add(Message(u"sending", kOwner, u"12", CHAT_STATE_SENDING)));
  ASSERT_TRUE(Add(Message(u"failed", kOwner, u"12", CHAT_STATE_FAILED)));
  ASSERT_TRUE(Add(Message(u"other", kOwner, u"34", CHAT_STATE_SENT)));
  RogerReceipt received;
  received.peer = u"12";
  received.state = CHAT_STATE_RECEIVED;
  // A receipt with state 1 changes nothing. The read receipt below moves only the owner's sent
  // rows of conversation 12 to 5, leaving sending, failed and conversation 34 as they were.
  store_.OnReceipt(received);
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(kOwner, "sent"));
  RogerReceipt read = received;
  read.state = CHAT_STATE_READ;
  store_.OnReceipt(read);
  EXPECT_EQ(CHAT_STATE_READ, StoredState(kOwner, "sent"));
  EXPECT_EQ(CHAT_STATE_SENDING, StoredState(kOwner, "sending"));
  EXPECT_EQ(CHAT_STATE_FAILED, StoredState(kOwner, "failed"));
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(kOwner, "other"));
}

TEST_F(MsgManagerTest, FailingMarksOnlyWaitingOwnMessages) {
  ASSERT_TRUE(Add(Message(u"a", kOwner, u"12", CHAT_STATE_SENDING)));
  ASSERT_TRUE(Add(Message(u"b", kOwner, u"12", CHAT_STATE_SENDING)));
  ASSERT_TRUE(Add(Message(u"c", kOwner, u"12", CHAT_STATE_SENT)));
  ASSERT_TRUE(Add(Message(u"a", kPeer, u"12", CHAT_STATE_RECEIVED)));
  // MarkMessageFailed takes only an id, yet the peer's row "a" stays received and the owner's
  // other waiting row b stays sending.
  EXPECT_TRUE(store_.MarkMessageFailed(u"a"));
  EXPECT_EQ(CHAT_STATE_FAILED, StoredState(kOwner, "a"));
  EXPECT_EQ(CHAT_STATE_RECEIVED, StoredState(kPeer, "a"));
  EXPECT_EQ(CHAT_STATE_SENDING, StoredState(kOwner, "b"));
  // Fails every remaining waiting row (b) and leaves the sent row c alone.
  EXPECT_TRUE(store_.MarkSendingFailed());
  EXPECT_EQ(CHAT_STATE_FAILED, StoredState(kOwner, "b"));
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(kOwner, "c"));
}

TEST_F(MsgManagerTest, PagesAreTenNewestFirst) {
  // A fresh table numbers rows from 1, so the 25 messages of conversation 12 get rowids 1 to 25.
  // The row of conversation 34, rowid 26, must not appear in its pages.
  for (int i = 1; i <= 25; ++i) {
    std::u16string id = UTF8ToWide("m" + std::to_string(i));
    ASSERT_TRUE(Add(Message(id.c_str(), kPeer, u"12", CHAT_STATE_RECEIVED)));
  }
  ASSERT_TRUE(Add(Message(u"x", 34, u"34", CHAT_STATE_RECEIVED)));
  ChatMessageList page;
  ASSERT_TRUE(store_.GetMessages(u"12", 0, &page));
  std::vector<int> rowids;
  for (const ChatMessage& message : page) rowids.push_back(message.rowid);
  EXPECT_EQ(std::vector<int>({25, 24, 23, 22, 21, 20, 19, 18, 17, 16}), rowids);
  // Passing 16, the lowest rowid of the first page, gives the ten rows below it: 15 down to 6.
  ASSERT_TRUE(store_.GetMessages(u"12", 16, &page));
  rowids.clear();
  for (const ChatMessage& message : page) rowids.push_back(message.rowid);
  EXPECT_EQ(std::vector<int>({15, 14, 13, 12, 11, 10, 9, 8, 7, 6}), rowids);
  EXPECT_EQ(u"m15", page.front().id);
  EXPECT_EQ(kPeer, page.front().sender_id);
  EXPECT_EQ(u"hi", page.front().content);
  EXPECT_EQ(CHAT_STATE_RECEIVED, page.front().state);
}

TEST_F(MsgManagerTest, LastMessagesHoldOnePerConversation) {
  ASSERT_TRUE(Add(Message(u"a", kPeer, u"12", CHAT_STATE_RECEIVED)));
  ASSERT_TRUE(Add(Message(u"b", kPeer, u"12", CHAT_STATE_RECEIVED)));
  ASSERT_TRUE(Add(Message(u"c", kOwner, u"34,56", CHAT_STATE_SENDING)));
  ChatMessageList last;
  ASSERT_TRUE(store_.GetLastMessages(&last));
  std::vector<std::u16string> ids;
  for (const ChatMessage& message : last) ids.push_back(message.id);
  // Sorted because this test checks only which messages are last, not their order.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::vector<std::u16string>({u"b", u"c"}), ids);
  // Deleting conversation 12 leaves c, of conversation "34,56", as the only last message.
  EXPECT_TRUE(store_.DeleteConversation(u"12"));
  ASSERT_TRUE(store_.GetLastMessages(&last));
  ASSERT_EQ(1u, last.size());
  EXPECT_EQ(u"c", last.front().id);
}

// Each conversation's last message is the last one written, whatever its
// times say, and the list comes in the order the rows were written: the same
// rows, in the same order, as a statement that looks at every row.
TEST_F(MsgManagerTest, LastMessagesAreEachConversationsLastWrittenInWrittenOrder) {
  // Times are chosen to disagree with the writing order: a3 has time 50 yet is the last of 12, and
  // d1 and d2 tie at 300. Ordering by time would therefore pick differently.
  const struct {
    const char16_t* id;
    const char16_t* conversation;
    int64_t time;
  } rows[] = {
      {u"a1", u"12", 100},     {u"b1", u"12,34", 100}, {u"c1", u"123", 100},
      {u"a2", u"12", 100},     {u"b2", u"12,34", 90},  {u"d1", u"9", 300},
      {u"a3", u"12", 50},      {u"c2", u"123", 100},   {u"e1", u"", 0},
      {u"b3", u"12,34", 100},  {u"f1", u"1", 100},     {u"d2", u"9", 300},
  };
  for (const auto& row : rows) {
    ChatMessage message = Message(row.id, kPeer, row.conversation, CHAT_STATE_RECEIVED);
    message.time_send = message.time_receive = row.time;
    Add(message);  // the empty conversation is refused
  }
  // Every row looked at, each conversation's last by rowid.
  auto reference = [] {
    // For each row, the subquery finds the newest rowid of its conversation, and the row is kept
    // only when it is that one.
    sql::Statement statement(Profile::GetInstance()->GetMainDatabase()->GetUniqueStatement(
        "SELECT id FROM chat_message WHERE rowid IN (SELECT rowid FROM chat_message t "
        "WHERE t.conversation_id=chat_message.conversation_id ORDER BY t.rowid DESC LIMIT 1) "
        "ORDER BY rowid"));
    std::vector<std::u16string> ids;
    while (statement.Step()) ids.push_back(UTF8ToWide(statement.ColumnString(0)));
    return ids;
  };
  auto last_ids = [this] {
    ChatMessageList last;
    EXPECT_TRUE(store_.GetLastMessages(&last));
    std::vector<std::u16string> ids;
    for (const ChatMessage& message : last) ids.push_back(message.id);
    return ids;
  };
  // Rowids run a1 1 to a3 7, c2 8, b3 9, f1 10, d2 11, since the refused e1 takes none. The last
  // rows in rowid order are a3, c2, b3, f1, d2.
  EXPECT_EQ(std::vector<std::u16string>({u"a3", u"c2", u"b3", u"f1", u"d2"}), last_ids());
  EXPECT_EQ(reference(), last_ids());
  ASSERT_TRUE(store_.DeleteConversation(u"123"));
  ASSERT_TRUE(Add(Message(u"a4", kPeer, u"12", CHAT_STATE_RECEIVED)));
  // After 123 is deleted and a4 is written with the highest rowid, conversation 12 moves to the
  // end.
  EXPECT_EQ(std::vector<std::u16string>({u"b3", u"f1", u"d2", u"a4"}), last_ids());
  EXPECT_EQ(reference(), last_ids());
}

TEST_F(MsgManagerTest, TitlesAreThePeersCachedNameOrTheRecipientCount) {
  WuzoUser peer;
  peer.uid = 12;
  peer.realname = u"张三";
  // The name goes into the user cache, which is where GetConversationTitle looks.
  ASSERT_TRUE(WuzoUserManager().SaveUser(peer));
  const struct {
    const char16_t* id;
    const char16_t* title;
  } cases[] = {
      {u"12", u"张三"}, {u"77", u""}, {u"12,34,56", u"群发(3)"}, {u"", u"群发(0)"},
  };
  // A single uid with no cached name gives an empty title. The empty id splits into no uids and so
  // counts as a group of 0.
  for (const auto& c : cases) {
    // Preset so the test shows the title is overwritten, also by an empty string.
    std::u16string title = u"before";
    EXPECT_TRUE(MsgManager::GetConversationTitle(c.id, &title));
    EXPECT_EQ(c.title, title) << WideToUTF8(c.id);
  }
  // Only a null title makes it return false.
  EXPECT_FALSE(MsgManager::GetConversationTitle(u"12", nullptr));
}

TEST(SplitConversationIdTest, SkipsEmptyPieces) {
  struct Case {
    const char16_t* id;
    std::vector<int64_t> uids;
  } cases[] = {
      {u"5,,7", {5, 7}},
      {u"12,34,56", {12, 34, 56}},
      {u"", {}},
      {u",", {}},
      {u"9", {9}},
  };
  // Empty pieces are skipped, so "5,,7" gives 5 and 7, while "," and "" give nothing.
  for (const Case& c : cases) {
    std::vector<int64_t> uids;
    MsgManager::SplitConversationId(c.id, &uids);
    EXPECT_EQ(c.uids, uids) << WideToUTF8(c.id);
  }
}

}  // namespace
