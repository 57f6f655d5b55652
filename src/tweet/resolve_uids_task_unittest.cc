/*
 * Tests the text built from contacts whose uid could not be found or fetched, and the task that
 * gives contacts their service uids. The task tests store contacts through ContactManagerSqlite
 * and let the fake contact endpoints answer on the fixture's service. Resolve runs ResolveUidsTask
 * synchronously and compares its three lists as UTF-8 display names, in the task's order. The
 * contact manager cache is reset before and after each test, so one test's rows are never served
 * from the cache in another.
 */
#include "tweet/resolve_uids_task.h"

#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "fake_service/contact_endpoints.h"
#include "gtest/gtest.h"
#include "platform/phone/contact_store.h"
#include "tweet/feed_test_support.h"

namespace wuzo {
namespace {

using contact_testing::Person;

// Only the display name reaches the message, so the mobile is left empty.
ContactWithData Named(const char16_t* last, const char16_t* first) {
  return Person(last, first, u"");
}

// Keeps the input order, so a test also checks the order in which the task fills its lists.
std::vector<std::string> Names(const std::vector<ContactWithData>& contacts) {
  std::vector<std::string> names;
  for (const ContactWithData& contact : contacts)
    names.push_back(WideToUTF8(contact.GetDisplayName()));
  return names;
}

// Up to two unknown contacts are named. A third adds a character before the shared suffix in place
// of its name. Unreachable contacts add the network sentence without names, the two parts join
// with a semicolon, and no contacts give an empty text.
TEST(ResolveUidsMessageTest, NamesTheFirstTwoUnknownAndThenTheNetwork) {
  const std::vector<ContactWithData> one = {Named(u"张", u"三")};
  const std::vector<ContactWithData> two = {Named(u"张", u"三"), Named(u"李", u"四")};
  const std::vector<ContactWithData> three = {Named(u"张", u"三"), Named(u"李", u"四"),
                                              Named(u"王", u"五")};
  const std::vector<ContactWithData> none;
  // The members are references to the vectors above, which live until the loop ends.
  const struct {
    const std::vector<ContactWithData>& not_found;
    const std::vector<ContactWithData>& unreachable;
    const char16_t* text;
  } kCases[] = {
      {none, none, u""},
      {one, none, u"张三 姓名或号码不正确"},
      {two, none, u"张三 李四 姓名或号码不正确"},
      {three, none, u"张三 李四 等姓名或号码不正确"},
      {none, one, u"网络连接错误,部分好友ID无法获得"},
      {one, two, u"张三 姓名或号码不正确;网络连接错误,部分好友ID无法获得"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(WideToUTF8(c.text));
    EXPECT_EQ(c.text, ResolveUidsMessage(c.not_found, c.unreachable));
  }
}

class ResolveUidsTaskTest : public feed_testing::FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    platform::ClearPhoneContactFaults();
    contact::ContactManager::ResetCacheForTesting();
    // Runs after FeedTest::SetUp, whose service_ the endpoints are installed on.
    endpoints_.Install(service_.get());
  }
  void TearDown() override {
    contact::ContactManager::ResetCacheForTesting();
    FeedTest::TearDown();
  }

  // A uid of 0 stores the contact without one; returns the id AddContact gives the new row.
  static int64_t Add(const char16_t* last, const char16_t* first, const char16_t* mobile,
                     int64_t uid = 0) {
    ContactWithData contact = Person(last, first, mobile);
    contact.uid_ = uid;
    return contact::ContactManagerSqlite(false, true).AddContact(&contact);
  }

  struct Outcome {
    std::vector<std::string> resolved, not_found, unreachable;
  };
  static Outcome Resolve(const std::vector<int64_t>& ids) {
    std::vector<ContactWithData> resolved, not_found, unreachable;
    ResolveUidsTask(ids, &resolved, &not_found, &unreachable).Run();
    return Outcome{Names(resolved), Names(not_found), Names(unreachable)};
  }

  fake_service::ContactEndpoints endpoints_;
};

// A contact with a uid needs no request; one the service knows gets its uid
// on its row; the service is asked about each of the others on its own.
TEST_F(ResolveUidsTaskTest, KnownUidsStayUnknownContactsAreAskedOneByOne) {
  // Only this mobile is known to the service, with uid 9001.
  endpoints_.AddUser("13912345678", 9001);
  const int64_t has_uid = Add(u"赵", u"六", u"13800000006", 77);
  const int64_t known = Add(u"李", u"四", u"13912345678");
  const int64_t unknown_a = Add(u"王", u"五", u"13700000005");
  const int64_t unknown_b = Add(u"张", u"三", u"13600000003");

  const Outcome outcome = Resolve({has_uid, known, unknown_a, unknown_b});
  EXPECT_EQ((std::vector<std::string>{"赵六", "李四"}), outcome.resolved);
  EXPECT_EQ((std::vector<std::string>{"王五", "张三"}), outcome.not_found);
  EXPECT_TRUE(outcome.unreachable.empty());
  // Three requests: the contact that already had uid 77 is not asked, and each other contact is
  // asked once.
  EXPECT_EQ(3u, service_->RequestsTo("contact/create_at.json").size());

  ContactWithData row;
  // The uid found for the known mobile is written back to its stored row.
  ASSERT_TRUE(contact::ContactManagerSqlite(false, true).GetContactById(known, &row));
  EXPECT_EQ(9001, row.uid_);
}

// A request that fails leaves its contact unreachable, not unknown; the
// contacts asked before it keep their answers.
TEST_F(ResolveUidsTaskTest, AFailedRequestMakesItsContactUnreachable) {
  endpoints_.AddUser("13912345678", 9001);
  const int64_t known = Add(u"李", u"四", u"13912345678");
  const int64_t unknown = Add(u"王", u"五", u"13700000005");
  const int64_t cut = Add(u"张", u"三", u"13600000003");
  // The first two requests get the endpoints' answers; the third gets a 200 whose body is cut, so
  // its transfer fails.
  service_->SetReplies("contact/create_at.json",
                       {fake_service::Reply::FromHandler(), fake_service::Reply::FromHandler(),
                        fake_service::Reply::Json(200, nlohmann::json::array()).CutMidBody()});

  const Outcome outcome = Resolve({known, unknown, cut});
  EXPECT_EQ((std::vector<std::string>{"李四"}), outcome.resolved);
  EXPECT_EQ((std::vector<std::string>{"王五"}), outcome.not_found);
  EXPECT_EQ((std::vector<std::string>{"张三"}), outcome.unreachable);
}

}  // namespace
}  // namespace wuzo
