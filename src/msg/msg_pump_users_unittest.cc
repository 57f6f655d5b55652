// The user cache as message bodies keep it current: who a body introduces,
// when a cached user is replaced and its avatar fetched (queued on the UI
// thread, at once for an older page), which avatar URLs are never fetched,
// what history pages and the pump's deliveries teach of a peer, and the
// receivers' names and avatars that outgoing bodies carry.
#include <memory>
#include <string>
#include <vector>

#include "app/sql/statement.h"
#include "base/json/json_reader.h"
#include "base/message_loop.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "broker/test_broker.h"
#include "client/login_service.h"
#include "contact/contact.h"
#include "contact/image_manager.h"
#include "contact/wuzo_user_manager.h"
#include "gtest/gtest.h"
#include "msg/media/download_queue.h"
#include "msg/msg_manager.h"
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
      {34, a34, "media/a34.jpg", u"新名", false},  // known, same URL, with image: the name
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

// A message object naming its sender and its one receiver (name, avatar).
nlohmann::json Said(const std::string& id, int64_t sender, const std::string& sender_name,
                    const std::u16string& sender_avatar, int64_t receiver,
                    const std::string& receiver_name, const std::u16string& receiver_avatar) {
  return {{"id", id},
          {"sender",
           {{"id", sender}, {"name", sender_name}, {"avatar", WideToUTF8(sender_avatar)}}},
          {"receiver",
           {{{"id", receiver}, {"name", receiver_name}, {"avatar", WideToUTF8(receiver_avatar)}}}},
          {"content", {{"text", "t"}}},
          {"status", {{"sms_send", 1}}}};
}

// What a peer tells of itself, or the owner of it, in one message: the
// peer's name and avatar as its message's sender, or as the receiver of
// the owner's.
struct Word {
  bool by_owner;
  const char* name;
  bool new_avatar;
};

// A case of the peer "bob" met again: his cache row before (name, with
// the new avatar or the old one, its image fetched), the messages, oldest
// first, and his row after.
struct Meeting {
  const char* what;
  const char* name_before;
  bool new_avatar_before;
  std::vector<Word> words;
  const char* name_after;
  bool new_avatar_after;
};

const Meeting kMeetings[] = {
    {"his new name and picture", "旧名", false, {{false, "新名", true}}, "新名", true},
    {"his new name alone", "旧名", false, {{false, "新名", false}}, "新名", false},
    {"a message of his that names nobody", "旧名", false, {{false, "", false}}, "旧名", false},
    {"a new picture of his that names nobody", "旧名", false, {{false, "", true}}, "旧名", true},
    {"the owner's message after his answer", "旧名", false,
     {{false, "新名", true}, {true, "旧名", false}}, "新名", true},
    {"the owner's message after he was learned", "新名", true, {{true, "旧名", false}}, "新名",
     true},
};

TEST_F(MsgUsersTest, HistoryPagesTeachWhatAPeerSaysOfItselfNotWhatTheOwnerSaidOfIt) {
  base::MessageLoopForUI loop;
  const int64_t owner = LoginService::GetInstance()->user_id();
  const int64_t bob = 34;
  const std::u16string avatars[] = {ServeAvatar("media/old.jpg"), ServeAvatar("media/new.jpg")};
  int page_number = 0;
  // The recent page after login, and the latest page of bob's conversation
  // (its avatars fetched at once).
  for (bool older : {false, true}) {
    for (const Meeting& m : kMeetings) {
      SCOPED_TRACE(std::string(older ? "older page: " : "recent page: ") + m.what);
      Seed(bob, UTF8ToWide(m.name_before), avatars[m.new_avatar_before], true);
      // A page lists the newest first.
      nlohmann::json page = nlohmann::json::array();
      for (const Word& word : m.words) {
        const std::string id =
            "h" + std::to_string(page_number) + "-" + std::to_string(page.size());
        const std::u16string& avatar = avatars[word.new_avatar];
        page.insert(page.begin(), word.by_owner
                                      ? Said(id, owner, "Owner", u"", bob, word.name, avatar)
                                      : Said(id, bob, word.name, avatar, owner, "Owner", u""));
      }
      ++page_number;
      MsgManager manager;
      if (older) {
        service_->SetReplies("im/more/34.json", {fake_service::Reply::Json(200, page)});
        ChatMessageList list;
        ASSERT_TRUE(manager.FetchOlderMessages(&list, bob));
        EXPECT_EQ(m.words.size(), list.size());
      } else {
        service_->SetReplies("im/all.json", {fake_service::Reply::Json(200, page)});
        ASSERT_TRUE(manager.FetchHistory());
        ASSERT_TRUE(msg_testing::RunLoopUntil(&loop, [] {
          return !(LoginService::GetInstance()->GetStateFlags() &
                   LoginService::BUSY_HISTORY_FETCH) &&
                 DownloadQueue::GetInstance()->IsIdle();
        }));
      }
      const WuzoUser stored = Stored(bob);
      EXPECT_EQ(UTF8ToWide(m.name_after), stored.realname);
      EXPECT_EQ(avatars[m.new_avatar_after], stored.avatar_url);
      EXPECT_FALSE(stored.avatar.empty());
    }
  }
  // Only a new picture is fetched.
  EXPECT_EQ(0u, RequestsFor("media/old.jpg"));
}

// The same meetings through the pump's deliveries from the real broker:
// bob publishes his own messages; the owner's come from another phone of
// the owner.
class MsgUsersDeliveryTest : public MsgUsersTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_BROKER();
    using broker_testing::TestBroker;
    ASSERT_TRUE(TestBroker::NewIdentity(&alice_));
    ASSERT_TRUE(TestBroker::NewIdentity(&bob_));
    ASSERT_NO_FATAL_FAILURE(LogInWithService(msg_testing::OwnerOf(alice_), TestBroker::Host(),
                                             TestBroker::Port()));
    broker_testing::BrokerPeer setup;
    ASSERT_TRUE(setup.Connect(alice_.token, alice_.secret)) << setup.error();
    ASSERT_TRUE(setup.Bind(alice_)) << setup.error();
    ASSERT_TRUE(bob_phone_.Connect(bob_.token, bob_.secret)) << bob_phone_.error();
    ASSERT_TRUE(alices_other_phone_.Connect(alice_.token, alice_.secret))
        << alices_other_phone_.error();
  }

  broker_testing::BrokerIdentity alice_, bob_;
  broker_testing::BrokerPeer bob_phone_, alices_other_phone_;
};

TEST_F(MsgUsersDeliveryTest, DeliveriesTeachWhatAPeerSaysOfItselfNotWhatTheOwnerSaidOfIt) {
  base::MessageLoopForUI loop;
  const int64_t alice = alice_.uid, bob = bob_.uid;
  const std::u16string avatars[] = {ServeAvatar("media/old.jpg"), ServeAvatar("media/new.jpg")};
  MsgPump* pump = MsgPump::GetInstance();
  ASSERT_TRUE(pump->Start());
  int sent = 0;
  for (const Meeting& m : kMeetings) {
    SCOPED_TRACE(m.what);
    Seed(bob, UTF8ToWide(m.name_before), avatars[m.new_avatar_before], true);
    // One by one, each dealt with before the next is published.
    for (const Word& word : m.words) {
      const std::string id = "d" + std::to_string(sent++);
      const std::u16string& avatar = avatars[word.new_avatar];
      const std::string body =
          nlohmann::json{{"kind", "sms"},
                         {"data", word.by_owner
                                      ? Said(id, alice, "Alice", u"", bob, word.name, avatar)
                                      : Said(id, bob, word.name, avatar, alice, "Alice", u"")}}
              .dump();
      if (word.by_owner) {
        ASSERT_TRUE(alices_other_phone_.Publish(std::to_string(alice) + "." + std::to_string(bob),
                                                body));
      } else {
        ASSERT_TRUE(bob_phone_.Publish(std::to_string(bob) + "." + std::to_string(alice), body));
      }
      const int64_t sender = word.by_owner ? alice : bob;
      ASSERT_TRUE(msg_testing::RunLoopUntil(&loop, [&] {
        return StoredState(sender, id) != 0 && DownloadQueue::GetInstance()->IsIdle();
      })) << id;
    }
    const WuzoUser stored = Stored(bob);
    EXPECT_EQ(UTF8ToWide(m.name_after), stored.realname);
    EXPECT_EQ(avatars[m.new_avatar_after], stored.avatar_url);
    EXPECT_FALSE(stored.avatar.empty());
  }
  EXPECT_EQ(0u, RequestsFor("media/old.jpg"));
  EXPECT_TRUE(pump->Stop());
}

// Bob's words that reach the owner together (the queue held them while the
// owner's phone was away) come to the pump's hand-over as one batch: the
// cache ends with the last of them, whatever came between.
TEST_F(MsgUsersTest, ABatchOfDeliveriesTeachesThePeersLastWordOnItself) {
  base::MessageLoopForUI loop;
  const int64_t owner = LoginService::GetInstance()->user_id();
  const int64_t bob = 34;
  const std::u16string avatars[] = {ServeAvatar("media/old.jpg"), ServeAvatar("media/new.jpg")};
  const struct {
    const char* what;
    std::vector<Word> words;
    const char* name_after;
    bool new_avatar_after;
  } cases[] = {
      {"his name changed and back again",
       {{false, "旧名", false}, {false, "新名", false}, {false, "旧名", false}}, "旧名", false},
      {"his picture changed and back again",
       {{false, "旧名", true}, {false, "旧名", false}, {false, "旧名", true}}, "旧名", true},
      {"both changed and back again",
       {{false, "新名", true}, {false, "旧名", false}, {false, "新名", true}}, "新名", true},
      {"a new name, then a new picture that names nobody",
       {{false, "新名", false}, {false, "", true}}, "新名", true},
      {"the owner's message between his",
       {{false, "新名", true}, {true, "旧名", false}, {false, "新名", true}}, "新名", true},
  };
  MsgPump* pump = MsgPump::GetInstance();
  int sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seed(bob, u"旧名", avatars[0], true);
    std::vector<MsgPumpDelivery> batch;
    for (const Word& word : c.words) {
      const std::string id = "b" + std::to_string(sent++);
      const std::u16string& avatar = avatars[word.new_avatar];
      MsgPumpDelivery delivery;
      delivery.routing_key = std::to_string(word.by_owner ? owner : bob) + "." +
                             std::to_string(word.by_owner ? bob : owner);
      delivery.body =
          nlohmann::json{{"kind", "sms"},
                         {"data", word.by_owner
                                      ? Said(id, owner, "Owner", u"", bob, word.name, avatar)
                                      : Said(id, bob, word.name, avatar, owner, "Owner", u"")}}
              .dump();
      batch.push_back(delivery);
    }
    pump->DispatchDeliveries(&batch);
    for (const MsgPumpDelivery& delivery : batch) EXPECT_TRUE(delivery.done && !delivery.dropped);
    ASSERT_NO_FATAL_FAILURE(RunQueue(&loop));
    const WuzoUser stored = Stored(bob);
    EXPECT_EQ(UTF8ToWide(c.name_after), stored.realname);
    EXPECT_EQ(avatars[c.new_avatar_after], stored.avatar_url);
    EXPECT_FALSE(stored.avatar.empty());
  }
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
