/*
 * Tests mention expansion first against an in-memory contact cache, then against the process's
 * real cache and a fake service. Then it drives the record and comment queues end to end: drafts
 * are written to the test database, a queue's thread posts them to the fake feed endpoints, and
 * the test reads the reports from its own thread's message queue. The last tests cover the
 * kMaxQueued limit and stopping when the creating loop is destroyed.
 */
#include "tweet/publish_deque.h"

#include <string>
#include <vector>

#include "app/sql/statement.h"
#include "base/message_loop.h"
#include "contact/contact_manager.h"
#include "fake_service/contact_endpoints.h"
#include "fake_service/feed_endpoints.h"
#include "gtest/gtest.h"
#include "platform/kernel/clock.h"
#include "platform/user/message.h"
#include "platform/user/win_msg.h"
#include "testing/test_time.h"
#include "tweet/comment_publish_deque.h"
#include "tweet/draft_manager.h"
#include "tweet/feed_test_support.h"
#include "tweet/record_publish_deque.h"

namespace wuzo {
namespace {

using nlohmann::json;

// How long a publishing thread may take over one step.
const DWORD kReportMs = static_cast<DWORD>(wuzo_testing::StretchedMs(20000));

// The contact cache as a publishing queue sees it: a list of contacts, and
// a service that knows the uids of some of them by name.
class TestContacts : public MentionContacts {
 public:
  // Going by the cases below, a contact's display name is its last name followed by its first
  // name.
  void Add(const std::u16string& last, const std::u16string& first, int64_t uid) {
    ContactWithData contact;
    contact.last_name_ = last;
    contact.first_name_ = first;
    contact.uid_ = uid;
    cache_.push_back(contact);
  }
  void KnowOnService(const std::u16string& name, int64_t uid) { service_.emplace_back(name, uid); }

  bool GetAllContacts(std::vector<ContactWithData>* contacts) override {
    *contacts = cache_;
    return true;
  }
  // For each asked contact whose name the service knows, sets that uid on every cached contact
  // with the same name. Requests are counted, and the call always reports success.
  bool GetContactUIDFromWEB(const std::vector<ContactWithData>& contacts) override {
    ++service_requests_;
    for (const ContactWithData& asked : contacts)
      for (const auto& known : service_)
        for (ContactWithData& cached : cache_)
          if (asked.GetDisplayName() == known.first && cached.GetDisplayName() == known.first)
            cached.uid_ = known.second;
    return true;
  }

  int service_requests_ = 0;

 private:
  std::vector<ContactWithData> cache_;
  std::vector<std::pair<std::u16string, int64_t>> service_;
};

// Expansion logs, and the log lives in the program folder, so these tests
// run in the feed's folder as well.
class MentionExpansionTest : public feed_testing::FeedTest {
 protected:
  // The queue constructor registers with the current loop. As a member, the loop outlives queues
  // declared inside a test body.
  base::MessageLoop loop_;
};

TEST_F(MentionExpansionTest, NamesOfCachedContactsGainTheirUids) {
  TestContacts contacts;
  contacts.Add(u"张", u"三", 42);
  contacts.Add(u"张", u"三丰", 43);
  contacts.Add(u"欧阳", u"小明", 7);
  contacts.Add(u"李", u"四", 0);
  contacts.Add(u"王", u"五", -1);
  contacts.KnowOnService(u"李四", 99);
  RecordPublishDeque queue;
  queue.SetMentionContacts(&contacts);

  // Each case exercises one rule. 张三 and 张三丰 show the longest name winning. 李四 has uid 0 and gets
  // 99 from the service. 王五 has -1 and is unknown to the service, so it stays as written. 赵六 is
  // not a contact. "@张" has too few ideographs, and a space or Latin letters end a run. Text
  // without "@", and empty text, come back unchanged.
  const struct {
    const char16_t* text;
    const char16_t* expanded;
  } cases[] = {
      {u"@张三你好", u"@张三(42)你好"},
      {u"@张三", u"@张三(42)"},
      {u"@欧阳小明", u"@欧阳小明(7)"},
      {u"@张三丰来了", u"@张三丰(43)来了"},
      {u"嗨 @张三, @欧阳小明!", u"嗨 @张三(42), @欧阳小明(7)!"},
      {u"@李四好", u"@李四(99)好"},
      {u"@王五好", u"@王五好"},
      {u"@赵六你好", u"@赵六你好"},
      {u"@张", u"@张"},
      {u"@张 三", u"@张 三"},
      {u"@zhang三", u"@zhang三"},
      {u"张三", u"张三"},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(c.expanded), queue.ExpandMentions(c.text));
}

TEST_F(MentionExpansionTest, WithoutAContactCacheMentionsStayAsWritten) {
  // A queue made directly, not through GetInstance, has no contact cache.
  CommentPublishDeque queue;
  EXPECT_EQ(u"@张三你好", queue.ExpandMentions(u"@张三你好"));
}

TEST_F(MentionExpansionTest, TheServiceIsAskedOnlyForMentionedContactsWithoutUid) {
  TestContacts contacts;
  contacts.Add(u"张", u"三", 42);
  contacts.Add(u"李", u"四", 0);
  RecordPublishDeque queue;
  queue.SetMentionContacts(&contacts);
  // 李四 lacks a uid but is not mentioned, so the service is not asked. The later call mentions 李四,
  // which brings one request.
  queue.ExpandMentions(u"@张三 and no one else");
  EXPECT_EQ(0, contacts.service_requests_);
  queue.ExpandMentions(u"@李四");
  EXPECT_EQ(1, contacts.service_requests_);
}

TEST_F(MentionExpansionTest, TheProcessQueuesAskTheContactCacheAndTheService) {
  fake_service::ContactEndpoints endpoints;
  // The fake service knows the phone number as user 99. 李四 is stored with that number and no uid.
  endpoints.Install(service_.get());
  endpoints.AddUser("13900000000", 99);
  contact::ContactManager::ResetCacheForTesting();
  contact::ContactManager::StartObservingStore();
  ContactWithData zhang;
  zhang.last_name_ = u"张";
  zhang.first_name_ = u"三";
  zhang.uid_ = 42;
  ContactWithData li;
  li.last_name_ = u"李";
  li.first_name_ = u"四";
  ContactData mobile;
  mobile.property = ContactData::TEL;
  mobile.value = u"13900000000";
  li.AddTel(mobile);
  contact::ContactManagerSqlite store(false, true);
  ASSERT_NE(0, store.AddContact(&zhang));
  ASSERT_NE(0, store.AddContact(&li));

  // Both singletons share the contact cache. The comment queue finds 李四's uid already recorded, so
  // the single request to the service stays the only one.
  EXPECT_EQ(u"@张三(42) @李四(99)", RecordPublishDeque::GetInstance()->ExpandMentions(u"@张三 @李四"));
  EXPECT_EQ(u"@李四(99)好", CommentPublishDeque::GetInstance()->ExpandMentions(u"@李四好"));
  EXPECT_EQ(1u, service_->RequestsTo("contact/create_at.json").size());
  // Resets the shared cache so later tests start without these contacts.
  contact::ContactManager::StopObservingStore();
  contact::ContactManager::ResetCacheForTesting();
}

// Uploads that record what they were given and answer a fixed id.
std::vector<std::vector<uint8_t>>* uploaded = nullptr;
// Refuses any category other than 0. The answered id, 2^33 + 777, does not fit in 32 bits, so the
// expected bodies show the id carried as a 64-bit value.
bool RecordUpload(const std::vector<uint8_t>& bytes, int category, int64_t* server_id,
                  std::u16string* url) {
  if (category != 0) return false;
  uploaded->push_back(bytes);
  *server_id = (int64_t{1} << 33) + 777;
  *url = u"http://photos/777.jpg";
  return true;
}
bool FailUpload(const std::vector<uint8_t>&, int, int64_t*, std::u16string*) { return false; }

class PublishDequeTest : public feed_testing::FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    feed_.Install(service_.get());
    uploaded = &uploads_;
    // The reports come to this thread's queue.
    MSG msg;
    // A Win32 thread gets a message queue only once it calls a message function.
    // PostThreadMessageW to a thread without one fails, so the reports would be lost.
    PeekMessageW(&msg, nullptr, 0, 0, 0);
  }
  void TearDown() override {
    uploaded = nullptr;
    FeedTest::TearDown();
  }

  // The group id is always 0. `sync` is stored in is_sync, and an empty `retweet` marks a new post
  // rather than a repost.
  void AddDraft(int id, const std::string& content, const std::string& retweet, bool sync) {
    sql::Statement insert(Db()->GetUniqueStatement(
        "INSERT INTO draft (draft_id, content, retweet_objid, group_id, is_sync) "
        "VALUES (?,?,?,0,?)"));
    insert.BindInt(0, id);
    insert.BindString(1, content);
    insert.BindString(2, retweet);
    insert.BindBool(3, sync);
    ASSERT_TRUE(insert.Run());
  }
  // The reports `message` brings until `last` (or a failure) arrives, as
  // (draft id, progress) pairs; fails after kReportMs without one.
  std::vector<std::pair<int, int>> Reports(UINT message, int last) {
    std::vector<std::pair<int, int>> reports;
    DWORD deadline = GetTickCount() + kReportMs;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, message, message, PM_REMOVE)) {
        reports.emplace_back(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
        // Stops at the awaited code or at a failure, whichever comes first. A failure can
        // therefore end a wait for kDone.
        if (msg.lParam == last || msg.lParam == PublishDeque::kFailed) return reports;
      }
      DWORD now = GetTickCount();
      // The signed difference stays correct when GetTickCount wraps.
      if (static_cast<int>(deadline - now) <= 0) {
        ADD_FAILURE() << "no report";
        return reports;
      }
      // Sleeps until a message is posted or the time left runs out, then drains the queue again.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline - now, QS_POSTMESSAGE);
    }
  }

  base::MessageLoop loop_;
  fake_service::FeedEndpoints feed_;
  std::vector<std::vector<uint8_t>> uploads_;
};

using Progress = std::vector<std::pair<int, int>>;

TEST_F(PublishDequeTest, AFreshQueueIsEmptyAndStopsAtOnce) {
  RecordPublishDeque records;
  CommentPublishDeque comments;
  EXPECT_TRUE(records.IsEmpty());
  EXPECT_TRUE(comments.IsEmpty());
  records.Stop();
  comments.Stop();
}

TEST_F(PublishDequeTest, ARecordUploadsOnlyItsFirstPictureAndIsDeletedOncePosted) {
  // Both pictures lack a URL, yet only the first is uploaded. The second goes in the body with id
  // 0.
  AddDraft(1, "看图 @张三你好", "", true);
  AddDraftImage(11, 1, 0, "", {1, 2, 3});
  AddDraftImage(12, 1, 0, "", {4, 5});
  TestContacts contacts;
  contacts.Add(u"张", u"三", 42);
  RecordPublishDeque queue;
  queue.SetPhotoUploader(RecordUpload);
  queue.SetMentionContacts(&contacts);
  // The draft and its images are gone afterwards. RemoveDraft waits a second before it deletes.
  ASSERT_TRUE(queue.Start());
  ASSERT_TRUE(queue.Add(1));
  EXPECT_EQ((Progress{{1, 0}, {1, 1}}), Reports(kMsgRecordPublish, PublishDeque::kDone));
  EXPECT_TRUE(queue.IsEmpty());
  queue.Stop();

  ASSERT_EQ(1u, uploads_.size());
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), uploads_[0]);
  std::vector<fake_service::FeedPost> posts = feed_.Records();
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(feed_testing::kOwnerUid, posts[0].uid);
  EXPECT_EQ((json{{"text", "看图 @张三(42)你好"},
                  {"source", 3},
                  {"sync", 1},
                  {"accessery", {{"image", {{{"id", (int64_t{1} << 33) + 777}}, {{"id", 0}}}}}}}),
            posts[0].body);
  EXPECT_EQ(0, Number("SELECT count(*) FROM draft"));
  EXPECT_EQ(0, Number("SELECT count(*) FROM draft_image"));
}

TEST_F(PublishDequeTest, ARepostCarriesItsIdAndNoPictures) {
  // A repost with a picture: nothing is uploaded, the image list is empty and retweet_id is sent.
  AddDraft(2, "转发", "9001", false);
  AddDraftImage(21, 2, 0, "", {1});
  RecordPublishDeque queue;
  queue.SetPhotoUploader(RecordUpload);
  ASSERT_TRUE(queue.Start());
  ASSERT_TRUE(queue.Add(2));
  EXPECT_EQ((Progress{{2, 0}, {2, 1}}), Reports(kMsgRecordPublish, PublishDeque::kDone));
  queue.Stop();
  EXPECT_TRUE(uploads_.empty());
  std::vector<fake_service::FeedPost> posts = feed_.Records();
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ((json{{"text", "转发"},
                  {"source", 3},
                  {"sync", 0},
                  {"retweet_id", "9001"},
                  {"accessery", {{"image", json::array()}}}}),
            posts[0].body);
}

TEST_F(PublishDequeTest, AFailedPostEndsTheThreadAndKeepsTheDraftQueued) {
  const struct {
    const char* name;
    bool server_error;
    RecordPublishDeque::PhotoUploader uploader;
  } cases[] = {
      {"service error", true, RecordUpload},
      {"upload fails", false, FailUpload},
      {"no uploader", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Db()->Execute("DELETE FROM draft; DELETE FROM draft_image;"));
    AddDraft(3, "x", "", false);
    AddDraftImage(31, 3, 0, "", {1});
    service_->SetReplies("record/create.json",
                         {c.server_error ? fake_service::Reply::Json(500, json::object())
                                         : fake_service::Reply::FromHandler()});
    RecordPublishDeque queue;
    queue.SetPhotoUploader(c.uploader);
    ASSERT_TRUE(queue.Start());
    ASSERT_TRUE(queue.Add(3));
    // Id 4 is queued behind 3 and must get no report, because the thread ends after 3 fails.
    ASSERT_TRUE(queue.Add(4));
    EXPECT_EQ((Progress{{3, 0}, {3, 2}}), Reports(kMsgRecordPublish, PublishDeque::kDone));
    // A signalled handle shows ThreadMain has returned, not merely reported.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(queue.thread_handle(), kReportMs));
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_EQ(1, Number("SELECT count(*) FROM draft WHERE draft_id=3"));
    queue.Stop();
  }
  EXPECT_TRUE(feed_.Records().empty());
}

TEST_F(PublishDequeTest, CommentsSendTheAnsweredCommentOnlyWhenThereIsOne) {
  // Draft 5 answers no comment, so its body has no comment_id. Draft 6 answers comment 200.
  DraftManager::AddCommentDraft({5, u"好 @张三", u"100", u""});
  DraftManager::AddCommentDraft({6, u"同意", u"100", u"200"});
  TestContacts contacts;
  contacts.Add(u"张", u"三", 42);
  CommentPublishDeque queue;
  queue.SetMentionContacts(&contacts);
  ASSERT_TRUE(queue.Start());
  ASSERT_TRUE(queue.Add(5));
  ASSERT_TRUE(queue.Add(6));
  // Ids are reported one draft at a time, in the order they were added.
  EXPECT_EQ((Progress{{5, 0}, {5, 1}}), Reports(kMsgCommentPublish, PublishDeque::kDone));
  EXPECT_EQ((Progress{{6, 0}, {6, 1}}), Reports(kMsgCommentPublish, PublishDeque::kDone));
  queue.Stop();

  std::vector<fake_service::FeedPost> posts = feed_.Comments();
  ASSERT_EQ(2u, posts.size());
  EXPECT_EQ((json{{"statuses_id", "100"}, {"text", "好 @张三(42)"}, {"source", 3}}), posts[0].body);
  EXPECT_EQ((json{{"statuses_id", "100"}, {"text", "同意"}, {"source", 3}, {"comment_id", "200"}}),
            posts[1].body);
  CommentDraft left;
  EXPECT_FALSE(DraftManager::GetCommentDraft(5, &left));
  EXPECT_FALSE(DraftManager::GetCommentDraft(6, &left));
}

TEST_F(PublishDequeTest, AMissingCommentDraftFails) {
  CommentPublishDeque queue;
  ASSERT_TRUE(queue.Start());
  // No draft 404 exists, so DoPost fails and the failure report ends the wait.
  ASSERT_TRUE(queue.Add(404));
  EXPECT_EQ((Progress{{404, 0}, {404, 2}}), Reports(kMsgCommentPublish, PublishDeque::kDone));
  queue.Stop();
  EXPECT_TRUE(feed_.Comments().empty());
}

TEST_F(PublishDequeTest, AtMostAHundredIdsWait) {
  CommentPublishDeque queue;
  // No thread is running yet, so each Add raises the semaphore count until it reaches kMaxQueued.
  for (int id = 0; id < PublishDeque::kMaxQueued; ++id) ASSERT_TRUE(queue.Add(id));
  EXPECT_FALSE(queue.Add(1000));
  // Stopping a started queue whose count may be full still ends its thread.
  ASSERT_TRUE(queue.Start());
  queue.Stop();
  // A joined thread gives a null handle.
  EXPECT_EQ(nullptr, queue.thread_handle());
}

class PublishDequeLoopTest : public feed_testing::FeedTest {};

TEST_F(PublishDequeLoopTest, TheCreatingLoopsDestructionStopsTheThread) {
  auto loop = std::make_unique<base::MessageLoop>();
  // The queue registers with this loop, and resetting the loop triggers
  // WillDestroyCurrentMessageLoop.
  CommentPublishDeque queue;
  ASSERT_TRUE(queue.Start());
  ASSERT_NE(nullptr, queue.thread_handle());
  loop.reset();
  EXPECT_EQ(nullptr, queue.thread_handle());
}

}  // namespace
}  // namespace wuzo
