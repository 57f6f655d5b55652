/*
 * Feeds a fixed set of broker deliveries into a history and checks which messages each viewer's
 * pages list, in what order, and how read receipts change their status and unread counts.
 */
#include "fake_service/message_history.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace fake_service {
namespace {

// Builds an "sms" delivery from `sender` to the receivers given as JSON text.
std::string Sms(int64_t sender, const std::string& id, const std::string& receivers_json) {
  return R"({"kind":"sms","data":{"id":")" + id + R"(","sender":{"id":)" + std::to_string(sender) +
         R"(},"receiver":)" + receivers_json + R"(,"content":{"text":"t"}}})";
}

std::vector<std::string> Ids(const nlohmann::json& page) {
  std::vector<std::string> ids;
  for (const auto& element : page) ids.push_back(element["id"].get<std::string>());
  return ids;
}

class MessageHistoryTest : public testing::Test {
 protected:
  // service_ is declared first and so built before the history installs its handler on it. The
  // seven deliveries leave four entries: the repeat, the one whose key names publisher 3 and the
  // unparsable text are dropped; a and b come from 1, c from 2 to 1, d from 4 to 2.
  MessageHistoryTest() : service_(Options()), history_(&service_) {
    history_.Record("1.2", Sms(1, "a", R"([{"id":2}])"));
    history_.Record("1.2", Sms(1, "a", R"([{"id":2}])"));       // seen again
    history_.Record("3.2", Sms(1, "forged", R"([{"id":2}])"));  // not its publisher
    history_.Record("1.2,3", Sms(1, "b", R"([{"id":2},{"id":3}])"));
    history_.Record("2.1", Sms(2, "c", R"([{"id":1}])"));
    history_.Record("4.2", Sms(4, "d", R"([{"id":2}])"));
    history_.Record("1.2", "not json");
  }
  static FakeServiceOptions Options() {
    FakeServiceOptions options;
    options.consumer_key = "k";
    options.consumer_secret = "s";
    return options;
  }
  FakeService service_;
  MessageHistory history_;
};

TEST_F(MessageHistoryTest, PagesAreTheViewersNewestFirst) {
  EXPECT_EQ(4u, history_.size());
  // Viewer 2 shares all four; pagesize 3 and page 2 leave only the oldest, a; an empty query uses
  // 10 and 1; viewer 3 received only b; between 2 and 1 lie c, b and a; 1 and 4 share none.
  struct Case {
    int64_t viewer;
    int64_t peer;  // 0: the recent page
    const char* query;
    std::vector<std::string> ids;
  } cases[] = {
      {2, 0, "pagesize=10&page=1", {"d", "c", "b", "a"}},
      {2, 0, "pagesize=3&page=2", {"a"}},
      {2, 0, "", {"d", "c", "b", "a"}},
      {3, 0, "pagesize=10&page=1", {"b"}},
      {2, 1, "pagesize=10&page=1", {"c", "b", "a"}},
      {1, 4, "pagesize=10&page=1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.viewer) + " " + std::to_string(c.peer) + " " + c.query);
    nlohmann::json page =
        c.peer ? history_.MorePage(c.viewer, c.peer, c.query) : history_.AllPage(c.viewer, c.query);
    EXPECT_EQ(c.ids, Ids(page));
  }
}

TEST_F(MessageHistoryTest, ReadReceiptsClearTheUnreadCounts) {
  // Viewer 2's page is d, c, b, a; b's count is 2 because both a and b from 1 are unread by 2.
  nlohmann::json before = history_.AllPage(2, "");
  EXPECT_EQ(1, before[0]["unread_num"]);  // d, from 4
  EXPECT_EQ(0, before[1]["unread_num"]);  // c, 2's own
  EXPECT_EQ(2, before[2]["unread_num"]);  // b and a, from 1
  EXPECT_EQ(0, before[2]["status"]["msg_read"]);
  // A read receipt counts only from its own publisher.
  history_.Record("4.1",
                  R"({"kind":"roger","data":{"sender":2,"receiver":1,"status":{"msg_read":{}}}})");
  // The receipt above came under key 4 but names reader 2, so only this one marks a and b read by
  // 2.
  history_.Record("2.1",
                  R"({"kind":"roger","data":{"sender":2,"receiver":1,"status":{"msg_read":{}}}})");
  nlohmann::json after = history_.AllPage(2, "");
  EXPECT_EQ(1, after[0]["unread_num"]);
  EXPECT_EQ(0, after[2]["unread_num"]);
  EXPECT_EQ(1, after[2]["status"]["msg_read"]);
  // The sender sees its message read.
  EXPECT_EQ(1, history_.MorePage(1, 2, "")[2]["status"]["msg_read"]);
  // MorePage(1, 2) lists c, b, a: a, sent by 1, reads as read because 2 read it, while c, sent by
  // 2, is unread by 1.
  EXPECT_EQ(0, history_.MorePage(1, 2, "")[0]["status"]["msg_read"]);  // c: 1 has not read it
}

}  // namespace
}  // namespace fake_service
