// Sending without a broker: what cannot go out fails at once, and what was
// published waits for its echo on the virtual clock.
#include <atomic>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "base/md5.h"
#include "base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"

namespace {

using msg_testing::RunUntil;

// Tells when it ran (every task posted before it has run too), waking the
// posting thread.
class ProbeTask : public MsgPumpTask {
 public:
  // The id of the constructing thread is taken here, on the test thread, because Run executes on
  // the pump thread and must know whom to wake.
  explicit ProbeTask(std::atomic<bool>* ran) : ran_(ran), poster_(GetCurrentThreadId()) {}
  void Run(MsgPump*) override {
    *ran_ = true;
    // WM_NULL carries nothing; it only puts something in the poster's queue so that a thread
    // waiting on it wakes and looks at ran_ again.
    PostThreadMessageW(poster_, WM_NULL, 0, 0);
  }

 private:
  // The flag belongs to the poster; the task only sets it.
  std::atomic<bool>* const ran_;
  const DWORD poster_;
};

// Keeps every notice in arrival order, so one message can appear several times as its state moves
// on.
class SeenMessages : public MsgPumpObserver {
 public:
  std::vector<ChatMessage> messages;
  std::vector<std::u16string> timeouts;
  void OnMessage(const ChatMessage& message) override { messages.push_back(message); }
  void OnReceipt(const RogerReceipt&) override {}
  void OnAboutMe(const int32_t&) override {}
  void OnSendTimeout(const std::u16string& id) override { timeouts.push_back(id); }
  // Searches from the newest notice, so for an id seen as sending and then as failed the answer is
  // failed; 0 means the id was never seen.
  int LastState(const std::u16string& id) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->id == id) return it->state;
    return 0;
  }
};

// Each test logs in against the fake service and watches the pump from the start; TearDown stops
// the pump before dropping the observer and puts the real clock back, so a test that switched to
// the virtual clock does not leak it into the next.
class MsgSendTest : public msg_testing::ServicePhoneTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LogInWithService(owner_));
    pump_ = MsgPump::GetInstance();
    pump_->AddObserver(&seen_);
  }
  void TearDown() override {
    if (pump_) {
      pump_->Stop();
      pump_->RemoveObserver(&seen_);
    }
    platform::UseRealClock();
    msg_testing::ServicePhoneTest::TearDown();
  }

  // Waits until every task posted so far has run on the pump thread.
  bool DrainPump() {
    std::atomic<bool> ran{false};
    // A refused post (pump not started) returns false at once instead of waiting for a flag nobody
    // will set.
    if (!pump_->PostTask(std::make_unique<ProbeTask>(&ran))) return false;
    return RunUntil([&] { return ran.load(); });
  }

  // Only the name's extension and the bytes matter to the cases: ".JPG" is accepted, while ".Jpg"
  // and ".jpeg" fail as pictures.
  std::u16string FileInFolder(const std::string& name, const std::string& bytes) {
    std::ofstream(Folder() + "/" + name, std::ios::binary) << bytes;
    return platform::PlatformPath(Folder() + "/" + name);
  }

  // The stored state comes back as text, so tests compare it with std::to_string of the expected
  // state.
  std::string State(const std::u16string& id) {
    return std::to_string(StoredState(owner_.uid, WideToUTF8(id)));
  }

  msg_testing::Owner owner_;
  MsgPump* pump_ = nullptr;
  SeenMessages seen_;
};

// 36 characters are 32 hex digits and four dashes; the %04x in the format makes only the third
// group lower case, and 200 calls must give 200 distinct ids.
TEST(NewMessageIdTest, IsAFreshGuidWithTheThirdGroupInLowerCase) {
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  std::set<std::u16string> seen;
  for (int i = 0; i < 200; ++i) {
    std::u16string id;
    MsgPump::NewMessageId(&id);
    ASSERT_EQ(36u, id.size());
    EXPECT_TRUE(std::regex_match(WideToUTF8(id), form)) << WideToUTF8(id);
    seen.insert(id);
  }
  EXPECT_EQ(200u, seen.size());
}

// SendMessage only hands the message over, so it returns true in every case; the outcome shows in
// the stored state after the drain. The 500 reply makes the namecard case fail, and "," splits
// into no uid, giving an empty body.
TEST_F(MsgSendTest, WhatCannotBePublishedFailsAtOnce) {
  service_->SetReplies("user/send_card.json", {fake_service::Reply::Json(500, {})});
  const std::u16string jpeg = FileInFolder("ok.JPG", "\xFF\xD8\xFF picture bytes");
  const std::u16string mixed_case = FileInFolder("p.Jpg", "\xFF\xD8\xFF");
  const std::u16string jpeg_name = FileInFolder("p.jpeg", "\xFF\xD8\xFF");
  struct Case {
    const char* name;
    std::u16string receivers;
    int32_t type;
    std::u16string path;
    int state;
  } cases[] = {
      {"picture ending .Jpg", u"200", CHAT_FILE_PICTURE, mixed_case, CHAT_STATE_FAILED},
      {"picture ending .jpeg", u"200", CHAT_FILE_PICTURE, jpeg_name, CHAT_STATE_FAILED},
      {"picture that is not there", u"200", CHAT_FILE_PICTURE,
       platform::PlatformPath(Folder() + "/none.jpg"), CHAT_STATE_FAILED},
      {"voice clip that is not there", u"200", CHAT_FILE_VOICE,
       platform::PlatformPath(Folder() + "/none"), CHAT_STATE_FAILED},
      {"namecard the service refuses", u"200", CHAT_FILE_NAMECARD, u"", CHAT_STATE_FAILED},
      {"text without a receiver", u",", CHAT_FILE_TEXT, u"", CHAT_STATE_FAILED},
      // Published (no broker here): it waits for its echo.
      {"picture ending .JPG", u"200", CHAT_FILE_PICTURE, jpeg, CHAT_STATE_SENDING},
      {"text", u"200,300", CHAT_FILE_TEXT, u"", CHAT_STATE_SENDING},
  };
  ASSERT_TRUE(pump_->Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string id;
    MsgPump::NewMessageId(&id);
    EXPECT_TRUE(pump_->SendMessage(c.receivers, u"hello", c.type, c.path, id));
    // Stored as sending before anything else happens.
    EXPECT_EQ(std::to_string(CHAT_STATE_SENDING), State(id));
    // Draining after each case makes the check see the final state, not a race with the pump
    // thread.
    ASSERT_TRUE(DrainPump());
    EXPECT_EQ(std::to_string(c.state), State(id));
    EXPECT_EQ(c.state, seen_.LastState(id));
  }
  // The accepted picture reached the service whole.
  const std::string picture = "\xFF\xD8\xFF picture bytes";
  base::MD5Digest digest;
  base::MD5Sum(picture.data(), picture.size(), &digest);
  // The upload is looked up by the MD5 of the full byte string, so bytes after the header must
  // have been sent too.
  EXPECT_EQ(picture, uploads_->FileWithMd5(base::MD5DigestToBase16(digest)));
  EXPECT_EQ(1u, service_->RequestsTo("user/send_card.json").size());
  EXPECT_EQ(R"({"to":"100"})", service_->RequestsTo("user/send_card.json")[0].body);
}

// The 500 reply makes UploadPhoto fail, which fails the message before anything is published.
TEST_F(MsgSendTest, AFailedUploadFailsTheMessageAtOnce) {
  service_->SetReplies("photo/bp_upload.json", {fake_service::Reply::Json(500, {})});
  ASSERT_TRUE(pump_->Start());
  std::u16string id;
  MsgPump::NewMessageId(&id);
  pump_->SendMessage(u"200", u"", CHAT_FILE_PICTURE, FileInFolder("a.png", "\x89PNG"), id);
  ASSERT_TRUE(DrainPump());
  EXPECT_EQ(std::to_string(CHAT_STATE_FAILED), State(id));
}

// The pump is never started here, so the task is not queued, yet the row still ends up failed and
// nothing stays pending.
TEST_F(MsgSendTest, WithoutAPumpThreadASendFailsAtOnce) {
  std::u16string id;
  MsgPump::NewMessageId(&id);
  // It says so: the pump thread did not take it.
  EXPECT_FALSE(pump_->SendMessage(u"200", u"hi", CHAT_FILE_TEXT, u"", id));
  EXPECT_EQ(std::to_string(CHAT_STATE_FAILED), State(id));
  EXPECT_EQ(CHAT_STATE_FAILED, seen_.LastState(id));
  EXPECT_TRUE(pump_->HasNoPendingTasks());
}

TEST_F(MsgSendTest, AMessageWithoutEchoFailsAfterTwentySecondsOfVirtualTime) {
  platform::UseVirtualClock(5000, FILETIME{});
  ASSERT_TRUE(pump_->Start());
  std::u16string first, second;
  MsgPump::NewMessageId(&first);
  MsgPump::NewMessageId(&second);
  pump_->SendMessage(u"200", u"one", CHAT_FILE_TEXT, u"", first);
  ASSERT_TRUE(DrainPump());
  platform::AdvanceVirtualClock(5000);
  pump_->SendMessage(u"200", u"two", CHAT_FILE_TEXT, u"", second);
  ASSERT_TRUE(DrainPump());

  // At this point the first message has waited the timeout less one second and the second the
  // timeout less six seconds, so neither is due yet.
  platform::AdvanceVirtualClock(MsgPump::kSendTimeoutMs - 5000 - 1000);
  ASSERT_TRUE(DrainPump());
  EXPECT_EQ(std::to_string(CHAT_STATE_SENDING), State(first));
  EXPECT_TRUE(seen_.timeouts.empty());

  // The first one's time is up; the second waits 5 s more.
  platform::AdvanceVirtualClock(1000);
  ASSERT_TRUE(DrainPump());
  // The timeout notice reaches the observer through the UI window, so it is waited for rather than
  // checked straight after the drain.
  ASSERT_TRUE(RunUntil([&] { return !seen_.timeouts.empty(); }));
  EXPECT_EQ(std::vector<std::u16string>{first}, seen_.timeouts);
  EXPECT_EQ(std::to_string(CHAT_STATE_FAILED), State(first));
  EXPECT_EQ(std::to_string(CHAT_STATE_SENDING), State(second));

  // Five more seconds bring the second message to its own timeout.
  platform::AdvanceVirtualClock(5000);
  ASSERT_TRUE(DrainPump());
  ASSERT_TRUE(RunUntil([&] { return seen_.timeouts.size() == 2; }));
  EXPECT_EQ(second, seen_.timeouts[1]);
  EXPECT_EQ(std::to_string(CHAT_STATE_FAILED), State(second));
}

}  // namespace
