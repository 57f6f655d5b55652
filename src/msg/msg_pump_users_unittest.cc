// The user cache as message bodies keep it current: who a body introduces,
// when a cached user is replaced and its avatar fetched (queued on the UI
// thread, at once for an older page), which avatar URLs are never fetched,
// and the receivers' names and avatars that outgoing bodies carry.
#include <memory>
#include <string>
#include <vector>

#include "app/sql/statement.h"
#include "base/json/json_reader.h"
#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "contact/contact.h"
#include "contact/image_manager.h"
#include "contact/wuzo_user_manager.h"
#include "gtest/gtest.h"
#include "msg/media/download_queue.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"

namespace {

std::unique_ptr<DictionaryValue> Data(const std::string& json) {
  Value* value = JSONReader::Read(json, false);
  EXPECT_TRUE(value && value->IsType(Value::TYPE_DICTIONARY)) << json;
  return std::unique_ptr<DictionaryValue>(static_cast<DictionaryValue*>(value));
}

SkBitmap Square(SkColor color) {
  SkBitmap bitmap;
  bitmap.setConfig(SkBitmap::kARGB_8888_Config, 16, 16);
  bitmap.allocPixels();
  bitmap.eraseColor(color);
  return bitmap;
}

class MsgUsersTest : public msg_testing::ServicePhoneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LogInWithService(msg_testing::Owner())); }

  // Serves a JPEG avatar at `path` of the service and returns its URL.
  std::u16string ServeAvatar(const std::string& path) {
    std::vector<unsigned char> jpeg;
    EXPECT_TRUE(EncodeBitmapAsJpeg(Square(0xFF3366CC), &jpeg));
    service_->ServeMedia(path, std::string(jpeg.begin(), jpeg.end()));
    return UTF8ToWide(service_->ServerUrl() + path);
  }

  static void Seed(int64_t uid, const std::u16string& name, const std::u16string& url,
                   bool with_image) {
    WuzoUser user;
    user.uid = uid;
    user.realname = name;
    user.avatar_url = url;
    if (with_image) user.avatar = Square(0xFF00FF00);
    ASSERT_TRUE(WuzoUserManager().SaveUser(user));
  }

  static WuzoUser Stored(int64_t uid) {
    WuzoUser user;
    WuzoUserManager().GetStoredUser(uid, &user);
    return user;
  }

  size_t RequestsFor(const std::string& path) { return service_->RequestsTo(path).size(); }

  static void RunQueue(base::MessageLoop* loop) {
    ASSERT_TRUE(msg_testing::RunLoopUntil(loop, [] { return DownloadQueue::GetInstance()->IsIdle(); }));
  }
};

TEST_F(MsgUsersTest, APeersMessageIntroducesItsSenderAndAnOwnMessageItsReceivers) {
  struct Case {
    const char* data;
    std::vector<int64_t> uids;
    std::vector<std::u16string> names;
  } cases[] = {
      {R"({"id":"m","sender":{"id":12,"name":"甲","avatar":"http://h/12.jpg"},)"
       R"("receiver":[{"id":100,"name":"Owner"},{"id":34,"name":"乙"}],"content":{"text":"t"}})",
       {12}, {u"甲"}},
      {R"({"id":"m","sender":{"id":100,"name":"Owner"},)"
       R"("receiver":[{"id":34,"name":"乙","avatar":"http://h/34.jpg"},{"id":"56","name":"丙"}],)"
       R"("content":{"text":"t"}})",
       {34, 56}, {u"乙", u"丙"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    ChatMessage message;
    std::vector<WuzoUser> users;
    ASSERT_TRUE(MsgPump::ParseMessage(*Data(c.data), &message, &users));
    ASSERT_EQ(c.uids.size(), users.size());
    for (size_t i = 0; i < users.size(); ++i) {
      EXPECT_EQ(c.uids[i], users[i].uid);
      EXPECT_EQ(c.names[i], users[i].realname);
    }
  }
}

TEST_F(MsgUsersTest, OnlyUnknownOrOutdatedUsersAreKeptAndTheirAvatarsFetched) {
  base::MessageLoopForUI loop;
  const std::u16string a12 = ServeAvatar("media/a12.jpg");
  const std::u16string a34 = ServeAvatar("media/a34.jpg");
  const std::u16string a56 = ServeAvatar("media/a56.jpg");
  const std::u16string a78 = ServeAvatar("media/a78.jpg");
  Seed(34, u"旧名", a34, true);
  Seed(56, u"旧名", a56, false);
  Seed(78, u"旧名", UTF8ToWide(service_->ServerUrl() + "media/old.jpg"), true);
  struct Case {
    int64_t uid;
    std::u16string url;
    const char* path;  // served path, or null
    std::u16string name_after;
    bool fetched;
  } cases[] = {
      {12, a12, "media/a12.jpg", u"新名", true},   // unknown
      {34, a34, "media/a34.jpg", u"旧名", false},  // known, same URL, with image
      {56, a56, "media/a56.jpg", u"新名", true},   // known without image
      {78, a78, "media/a78.jpg", u"新名", true},   // another URL
      {90, u"", nullptr, u"新名", false},           // no avatar at all
      {91, u"file:///etc/passwd", nullptr, u"新名", false},
      {92, u"ftp://127.0.0.1/a.jpg", nullptr, u"新名", false},
  };
  std::vector<WuzoUser> users;
  for (const Case& c : cases) {
    WuzoUser user;
    user.uid = c.uid;
    user.realname = u"新名";
    user.avatar_url = c.url;
    users.push_back(user);
  }
  MsgPump::RefreshUsers(users, false);
  ASSERT_NO_FATAL_FAILURE(RunQueue(&loop));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    const WuzoUser stored = Stored(c.uid);
    EXPECT_EQ(c.uid, stored.uid);
    EXPECT_EQ(c.name_after, stored.realname);
    EXPECT_EQ(c.url, stored.avatar_url);
    if (c.path) {
      EXPECT_EQ(c.fetched ? 1u : 0u, RequestsFor(c.path));
    }
    EXPECT_EQ(c.fetched || c.uid == 34, !stored.avatar.empty());
  }
  // A second body with the same users asks for nothing more.
  const size_t requests = service_->Requests().size();
  MsgPump::RefreshUsers({users[0], users[2], users[3]}, false);
  ASSERT_NO_FATAL_FAILURE(RunQueue(&loop));
  EXPECT_EQ(requests, service_->Requests().size());
}

// An owner's message names its receivers as the owner's cache knew them
// when it went: its echo, read after a receiver's own message taught the
// cache more, must not take that back.
TEST_F(MsgUsersTest, AnOwnMessagesReceiversOnlyFillInWhatTheCacheLacks) {
  base::MessageLoopForUI loop;
  const std::u16string a34 = ServeAvatar("media/a34.jpg");
  const std::u16string a56 = ServeAvatar("media/a56.jpg");
  const std::u16string a78 = ServeAvatar("media/a78.jpg");
  const std::u16string a90 = ServeAvatar("media/a90.jpg");
  Seed(34, u"乙", a34, true);
  Seed(56, u"", u"", false);
  Seed(90, u"戊", a90, false);
  Seed(91, u"己", a34, true);
  struct Case {
    int64_t uid;
    std::u16string named, named_url;
    std::u16string name_after, url_after;
    const char* fetched;  // the avatar fetched, or null
  } cases[] = {
      {34, u"", u"", u"乙", a34, nullptr},                // known: nothing blanked
      {91, u"旧名", a78, u"己", a34, nullptr},            // known: nothing taken back
      {56, u"丙", a56, u"丙", a56, "media/a56.jpg"},      // known without either: filled
      {78, u"丁", a78, u"丁", a78, "media/a78.jpg"},      // unknown
      {90, u"", u"", u"戊", a90, "media/a90.jpg"},        // known without image
  };
  std::vector<WuzoUser> users;
  for (const Case& c : cases) {
    WuzoUser user;
    user.uid = c.uid;
    user.realname = c.named;
    user.avatar_url = c.named_url;
    users.push_back(user);
  }
  MsgPump::RefreshUsers(users, true);
  ASSERT_NO_FATAL_FAILURE(RunQueue(&loop));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    const WuzoUser stored = Stored(c.uid);
    EXPECT_EQ(c.name_after, stored.realname);
    EXPECT_EQ(c.url_after, stored.avatar_url);
    EXPECT_FALSE(stored.avatar.empty());
    if (c.fetched) {
      EXPECT_EQ(1u, RequestsFor(c.fetched));
    }
  }
  EXPECT_EQ(0u, RequestsFor("media/a34.jpg"));
  EXPECT_EQ(1u, RequestsFor("media/a78.jpg"));

  // The same for an older page, whose avatars are fetched at once.
  const std::string own = R"({"id":"m","sender":{"id":100,"name":"Owner"},)"
                          R"("receiver":[{"id":34,"name":"","avatar":""}],"content":{"text":"t"}})";
  ChatMessage message;
  ASSERT_TRUE(MsgPump::ParseMessageAndDownload(*Data(own), &message));
  EXPECT_EQ(u"乙", Stored(34).realname);
  EXPECT_EQ(a34, Stored(34).avatar_url);
}

TEST_F(MsgUsersTest, AnOlderPageFetchesItsSendersAvatarAtOnce) {
  const std::u16string url = ServeAvatar("media/now.jpg");
  const std::string body = R"({"id":"m","sender":{"id":12,"name":"甲","avatar":")" +
                           WideToUTF8(url) + R"("},"receiver":[{"id":100}],"content":{"text":"t"}})";
  ChatMessage message;
  ASSERT_TRUE(MsgPump::ParseMessageAndDownload(*Data(body), &message));
  const WuzoUser stored = Stored(12);
  EXPECT_EQ(u"甲", stored.realname);
  EXPECT_EQ(url, stored.avatar_url);
  EXPECT_FALSE(stored.avatar.empty());
  EXPECT_EQ(1u, RequestsFor("media/now.jpg"));
  EXPECT_TRUE(DownloadQueue::GetInstance()->IsIdle());
}

TEST_F(MsgUsersTest, OutgoingBodiesNameTheReceiversTheCacheKnows) {
  Seed(12, u"甲", u"http://h/12.jpg", false);
  Seed(34, u"乙", u"", false);
  ChatMessage message;
  message.id = u"ABC";
  message.conversation_id = u"12,34,56";
  message.content = u"hi";
  std::unique_ptr<DictionaryValue> envelope = Data(MsgPump::BuildMessageBody(message));
  ListValue* receivers = nullptr;
  ASSERT_TRUE(envelope->GetList(u"data.receiver", &receivers));
  ASSERT_EQ(3u, receivers->GetSize());
  const struct {
    std::u16string name, avatar;
  } expected[] = {{u"甲", u"http://h/12.jpg"}, {u"乙", u""}, {u"", u""}};
  for (size_t i = 0; i < 3; ++i) {
    DictionaryValue* receiver = nullptr;
    ASSERT_TRUE(receivers->GetDictionary(i, &receiver));
    std::u16string name, avatar;
    EXPECT_TRUE(receiver->GetWideString(u"name", &name));
    EXPECT_TRUE(receiver->GetWideString(u"avatar", &avatar));
    EXPECT_EQ(expected[i].name, name);
    EXPECT_EQ(expected[i].avatar, avatar);
  }
  // The echo of that body carries the names as the conversation's.
  DictionaryValue* data = nullptr;
  ASSERT_TRUE(envelope->GetDictionary(u"data", &data));
  ChatMessage echo;
  ASSERT_TRUE(MsgPump::ParseMessage(*data, &echo));
  EXPECT_EQ(u"甲,乙,", echo.receiver_names);
}

}  // namespace
