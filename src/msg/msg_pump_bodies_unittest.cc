// Message bodies: parsing, writing, and dispatch of a delivery into the
// store and to the observers.
#include <memory>
#include <string>
#include <vector>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "base/values.h"
#include "gtest/gtest.h"
#include "msg/media/wav_writer.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "msg/msg_test_support.h"
#include "platform/kernel/clock.h"
#include "platform/storage/file_name_mapping.h"

namespace {

// The bodies below write the owner's uid as the literal 100, and a sender of 100 is what makes
// ParseMessage treat a message as the owner's own.
const int64_t kOwner = msg_testing::Owner().uid;

// Parses a test body into an object. When the text is not JSON or not an object, the current test
// fails with the text in its message.
std::unique_ptr<DictionaryValue> Data(const std::string& json) {
  Value* value = JSONReader::Read(json, false);
  EXPECT_TRUE(value && value->IsType(Value::TYPE_DICTIONARY)) << json;
  return std::unique_ptr<DictionaryValue>(static_cast<DictionaryValue*>(value));
}

// The same conversion PeerTime makes, so expected times compare exactly with time_send and a
// receipt's timestamp rather than approximately.
int64_t TimeOfMs(int64_t ms) { return base::Time::FromDoubleT(ms * 0.001).ToInternalValue(); }

// Every test starts logged in as the owner: ParseMessage and the dispatch read the owner's uid
// from LoginService to tell own messages from peers'.
class MsgBodyTest : public msg_testing::LoggedInPhoneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LogIn(msg_testing::Owner())); }
};

TEST_F(MsgBodyTest, ParseMessage) {
  // A failing case sets only `data` and `ok`; the defaults after them are never compared.
  struct Case {
    const char* data;
    bool ok;
    const char16_t* conversation = u"";
    int64_t sender = 0;
    int file_type = 0;
    const char16_t* content = u"";
    int state = 0;
    int client_id = 0;
  } cases[] = {
      {R"({"id":"m","sender":{"id":12,"name":"A"},"receiver":[{"id":100}],"content":{"text":"hi"}})",
       true, u"12", 12, CHAT_FILE_TEXT, u"hi", CHAT_STATE_RECEIVED, 0},
      // A group message from a peer joins the conversation with that peer.
      {R"({"id":"m","sender":{"id":"12"},"receiver":[{"id":100},{"id":34}],"content":{"text":"g"}})",
       true, u"12", 12, CHAT_FILE_TEXT, u"g", CHAT_STATE_RECEIVED, 0},
      // The owner's own message: the receivers, in order.
      {R"({"id":"m","sender":{"id":100},"receiver":[{"id":34},{"id":"12"}],"content":{"text":"e"}})",
       true, u"34,12", 100, CHAT_FILE_TEXT, u"e", CHAT_STATE_RECEIVED, 0},
      {R"({"id":"m","sender":{"id":100},"receiver":[],"content":{"text":"e"}})", false},
      {R"({"id":"m","sender":{"id":12},"content":{"text":"x"}})", false},
      {R"({"id":"m","sender":{"id":12},"receiver":[{"id":100},7],"content":{"text":"x"}})", false},
      {R"({"sender":{"id":12},"receiver":[],"content":{"text":"x"}})", false},
      {R"({"id":"m","sender":12,"receiver":[],"content":{"text":"x"}})", false},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"video":{}}})", false},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":"text"})", false},
      // The picture wins over the text next to it.
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"text":"t","picture":{"url":"http://h/p.jpg"}}})",
       true, u"12", 12, CHAT_FILE_PICTURE, u"", CHAT_STATE_RECEIVED, 0},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"audio":{"url":"http://h/v.amr","duration":"900"}}})",
       true, u"12", 12, CHAT_FILE_VOICE, u"", CHAT_STATE_RECEIVED, 0},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"sender_card":{"id":"12"},"text":"t"}})",
       true, u"12", 12, CHAT_FILE_NAMECARD, u"", CHAT_STATE_RECEIVED, 0},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"text":"t"},"status":{"msg_read":1,"sms_send":1}})",
       true, u"12", 12, CHAT_FILE_TEXT, u"t", CHAT_STATE_READ, 0},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"text":"t"},"status":{"msg_read":0,"sms_send":1}})",
       true, u"12", 12, CHAT_FILE_TEXT, u"t", CHAT_STATE_SENT, 0},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"text":"t"},"client_id":"3"})",
       true, u"12", 12, CHAT_FILE_TEXT, u"t", CHAT_STATE_RECEIVED, 3},
      {R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"text":"t"},"client_id":7})",
       true, u"12", 12, CHAT_FILE_TEXT, u"t", CHAT_STATE_RECEIVED, 7},
      // A sender id in text is digits alone, and no more of them than a uid
      // can hold: anything else names nobody.
      {R"({"id":"m","sender":{"id":"-12"},"receiver":[],"content":{"text":"t"}})",
       true, u"0", 0, CHAT_FILE_TEXT, u"t", CHAT_STATE_RECEIVED, 0},
      {R"({"id":"m","sender":{"id":"+12"},"receiver":[],"content":{"text":"t"}})",
       true, u"0", 0, CHAT_FILE_TEXT, u"t", CHAT_STATE_RECEIVED, 0},
      {R"({"id":"m","sender":{"id":"9999999999999999999"},"receiver":[],"content":{"text":"t"}})",
       true, u"0", 0, CHAT_FILE_TEXT, u"t", CHAT_STATE_RECEIVED, 0},
  };
  // Each case is parsed without a user list, so only the message fields are checked here.
  for (const Case& c : cases) {
    ChatMessage message;
    ASSERT_EQ(c.ok, MsgPump::ParseMessage(*Data(c.data), &message)) << c.data;
    if (!c.ok) continue;
    EXPECT_EQ(u"m", message.id) << c.data;
    EXPECT_EQ(c.conversation, message.conversation_id) << c.data;
    EXPECT_EQ(c.sender, message.sender_id) << c.data;
    EXPECT_EQ(c.file_type, message.file_type) << c.data;
    EXPECT_EQ(c.content, message.content) << c.data;
    EXPECT_EQ(c.state, message.state) << c.data;
    EXPECT_EQ(c.client_id, message.client_id) << c.data;
    // No case states a timestamp, so every parsed message falls back to the current time and
    // time_send is never 0.
    EXPECT_NE(0, message.time_send) << c.data;
  }
}

// For an own message the conversation is the receivers' ids joined by commas in body order, and
// receiver_names joins their names the same way, position for position.
TEST_F(MsgBodyTest, OwnMessageCarriesTheReceiverNames) {
  ChatMessage message;
  ASSERT_TRUE(MsgPump::ParseMessage(
      *Data(R"({"id":"m","sender":{"id":100},"receiver":[{"id":12,"name":"A"},{"id":34,"name":"B"}],"content":{"text":"e"}})"),
      &message));
  EXPECT_EQ(u"12,34", message.conversation_id);
  EXPECT_EQ(u"A,B", message.receiver_names);
}

// 1300000000 is below 10^12, so it counts seconds and is multiplied by 1000, giving the same
// instant as the millisecond form. A body without "timestamp" takes now for both times.
TEST_F(MsgBodyTest, TimestampInSecondsOrMilliseconds) {
  const std::string head = R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"text":"t"},)";
  ChatMessage seconds, milliseconds, none;
  ASSERT_TRUE(MsgPump::ParseMessage(*Data(head + R"("timestamp":1300000000})"), &seconds));
  ASSERT_TRUE(MsgPump::ParseMessage(*Data(head + R"("timestamp":1300000000000})"), &milliseconds));
  EXPECT_EQ(TimeOfMs(1300000000000LL), seconds.time_send);
  EXPECT_EQ(seconds.time_send, milliseconds.time_send);
  EXPECT_NE(0, seconds.time_receive);
  ASSERT_TRUE(MsgPump::ParseMessage(*Data(head + R"("x":0})"), &none));
  EXPECT_EQ(none.time_send, none.time_receive);
  EXPECT_NE(0, none.time_send);
}

// A peer's time can be any number. One outside 1970-9999 is refused: the
// message reads as one that states no time, sent when it arrived (and, in
// a page of older messages, with both times 0).
TEST_F(MsgBodyTest, TimesOutsideTheRangeAPeerMayStateCountAsNone) {
  // Marks a case whose stated time is refused, so the message takes the no-time rule instead.
  const int64_t kNone = -1;
  const std::string head = R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"text":"t"},)";
  // Traces: "999999999999" is seconds, times 1000 is 999999999999000, above 253402300799999, so
  // refused. "253402300799" becomes 253402300799000 and is kept, while "253402300800" becomes
  // 253402300800000 and is not. Negative integers are never scaled and PeerTime refuses them.
  // Reals and strings fail GetAsInteger64 or the integer check, so they state no time.
  const struct {
    const char* timestamp;
    int64_t milliseconds;  // kNone: refused
  } cases[] = {
      {"0", 0},
      {"-1", kNone},
      {"999999999999", kNone},  // the largest count of seconds, in the year 33658
      {"1000000000000", 1000000000000LL},
      {"253402300799", 253402300799000LL},
      {"253402300799999", 253402300799999LL},  // 9999-12-31 23:59:59.999
      {"253402300800", kNone},
      {"253402300800000", kNone},
      {"-999999999999", kNone},
      {"-9300000000000000", kNone},
      {"-9223372036854775808", kNone},
      {"-9223372036854775807", kNone},
      {"9223372036854775807", kNone},
      {"999999999999999999", kNone},
      {"18446744073709551616", kNone},  // beyond 64 bits: read as a real
      {"1e300", kNone},
      {"-1e300", kNone},
      {"1300000000.5", kNone},
      {R"("1300000000000")", kNone},
  };
  // Time stands still: "now" is one instant.
  struct StillClock {
    // Freezes the clock so the Now calls inside ParseMessage and the one in the test return the
    // same instant. The destructor restores the real clock even when an assertion returns early.
    StillClock() {
      platform::UseVirtualClock(timeGetTime(), platform::UInt64ToFileTime(130000000000000000ull));
    }
    ~StillClock() { platform::UseRealClock(); }
  } still;
  // Read after the clock stood still, so it equals what ParseMessage assigns to a message without
  // a usable time.
  const int64_t now = base::Time::Now().ToInternalValue();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timestamp);
    const std::unique_ptr<DictionaryValue> data =
        Data(head + R"("timestamp":)" + c.timestamp + "}");
    ChatMessage message;
    ASSERT_TRUE(MsgPump::ParseMessage(*data, &message));
    ChatMessage older;
    // The same body read as an older message: ParseMessageAndDownload zeroes both times whenever
    // StatedSendTime refuses the time, instead of taking now.
    ASSERT_TRUE(MsgPump::ParseMessageAndDownload(*data, &older));
    if (c.milliseconds == kNone) {
      EXPECT_EQ(now, message.time_send);
      EXPECT_EQ(now, message.time_receive);
      EXPECT_EQ(0, older.time_send);
      EXPECT_EQ(0, older.time_receive);
    } else {
      EXPECT_EQ(TimeOfMs(c.milliseconds), message.time_send);
      // Only time_send is checked for accepted times: time_receive of such a message is the
      // arrival time, not the stated one.
      EXPECT_EQ(TimeOfMs(c.milliseconds), older.time_send);
    }
  }
}

// A receipt's time counts milliseconds, as an integer or a text of digits;
// one outside 1970-9999 leaves the receipt's time null.
TEST_F(MsgBodyTest, ReceiptTimesOutsideTheRangeAPeerMayStateAreLeftOut) {
  // Receipt times are read with ReadNumber and are never scaled from seconds. The quoted
  // "999999999999999999" has 18 digits, so ParseDigits accepts it, and PeerTime then refuses it as
  // beyond the range. A refused time leaves the receipt's timestamp at 0.
  const struct {
    const char* timestamp;
    int64_t time;
  } cases[] = {
      {"0", TimeOfMs(0)},
      {"-1", 0},
      {"253402300799999", TimeOfMs(253402300799999LL)},
      {R"("253402300799999")", TimeOfMs(253402300799999LL)},
      {"253402300800000", 0},
      {R"("999999999999999999")", 0},
      {"-9223372036854775808", 0},
      {"9223372036854775807", 0},
  };
  for (const auto& c : cases) {
    RogerReceipt receipt;
    // Every case uses a list for msg_read, which ParseReceipt accepts as a read receipt, so only
    // the time varies.
    ASSERT_TRUE(MsgPump::ParseReceipt(
        *Data(std::string(R"({"sender":12,"receiver":100,"timestamp":)") + c.timestamp +
              R"(,"status":{"msg_read":[]}})"),
        &receipt))
        << c.timestamp;
    EXPECT_EQ(c.time, receipt.timestamp) << c.timestamp;
  }
}

// The URL is the peer's: the local name comes from its digest, so no URL
// can name a file outside the cache folder, and only http(s) is fetched.
TEST_F(MsgBodyTest, MediaIsKeptInTheCacheFolderUnderADigestOfItsUrl) {
  // A null extension means the parse succeeds but no local file path is made. The other cases
  // check only the shape of the path, not the digest itself.
  struct Case {
    const char* url;
    const char16_t* extension;  // null: no local file
  } cases[] = {
      {"http://h/a/p.jpg", u".jpg"},
      {"http://h/a/..", u""},
      {"http://h/a/", u""},
      {"http://h/a/..\\\\..\\\\profile.db", u".db"},
      {"http://h/a/c:x", u""},
      {"file:///a/p.jpg", nullptr},
      {"../../profile.db", nullptr},
  };
  // The expected folder: the profile's data directory with "cache" appended, to which the path
  // must add a backslash and then the file name.
  const std::u16string cache = Profile::GetInstance()->GetDataDir().Append(u"cache").ToWString();
  for (const Case& c : cases) {
    ChatMessage message;
    std::string data = std::string(R"({"id":"m","sender":{"id":12},"receiver":[],"content":{"picture":{"url":")") +
                       c.url + R"("}}})";
    ASSERT_TRUE(MsgPump::ParseMessage(*Data(data), &message)) << data;
    if (!c.extension) {
      EXPECT_EQ(u"", message.file_path) << c.url;
      continue;
    }
    EXPECT_EQ(cache + u"\\", message.file_path.substr(0, cache.size() + 1)) << c.url;
    const std::u16string name = message.file_path.substr(cache.size() + 1);
    // The name is 32 characters of digest followed by the extension, so anything the URL carries
    // past its last segment cannot add separators or climb out of the folder.
    EXPECT_EQ(32 + std::char_traits<char16_t>::length(c.extension), name.size()) << c.url;
    EXPECT_EQ(c.extension, name.substr(32)) << c.url;
    EXPECT_EQ(std::u16string::npos, name.find_first_of(u"\\/:")) << c.url;
  }
}

// msg_read must be a list or an object to count. The integer 1 is refused, as are an empty status
// and a missing one. Every accepted case names sender 12, receiver 100 and one instant, given as
// digits or as an integer.
TEST_F(MsgBodyTest, ParseReceipt) {
  struct Case {
    const char* data;
    bool ok;
    int state = 0;
    const char16_t* message_id = u"";
  } cases[] = {
      {R"({"sender":12,"receiver":100,"timestamp":"1300000000000","status":{"msg_read":[]}})", true,
       CHAT_STATE_READ, u""},
      // Our own writer's form.
      {R"({"sender":12,"receiver":100,"timestamp":1300000000000,"client_id":"3","status":{"msg_read":{}}})",
       true, CHAT_STATE_READ, u""},
      {R"({"sender":"12","receiver":"100","timestamp":1300000000000,"status":{"msg_receive":{"id":"x"}}})",
       true, CHAT_STATE_RECEIVED, u"x"},
      {R"({"sender":12,"receiver":100,"status":{"msg_read":1}})", false},
      {R"({"sender":12,"receiver":100,"status":{}})", false},
      {R"({"sender":12,"receiver":100})", false},
  };
  for (const Case& c : cases) {
    RogerReceipt receipt;
    ASSERT_EQ(c.ok, MsgPump::ParseReceipt(*Data(c.data), &receipt)) << c.data;
    if (!c.ok) continue;
    EXPECT_EQ(12, receipt.sender_id) << c.data;
    EXPECT_EQ(100, receipt.receiver_id) << c.data;
    // `peer` is the sender's uid as text, the conversation a read receipt applies to.
    EXPECT_EQ(u"12", receipt.peer) << c.data;
    EXPECT_EQ(TimeOfMs(1300000000000LL), receipt.timestamp) << c.data;
    EXPECT_EQ(c.state, receipt.state) << c.data;
    EXPECT_EQ(c.message_id, receipt.message_id) << c.data;
  }
}

// Round-trips what BuildReceiptBody writes through ParseReceipt. An empty id writes a read
// receipt, and any other id writes a receive receipt carrying that id.
TEST_F(MsgBodyTest, OwnReceiptsReadBack) {
  for (const char16_t* id : {u"", u"m-1"}) {
    std::string kind;
    std::unique_ptr<DictionaryValue> body = Data(MsgPump::BuildReceiptBody(12, id));
    DictionaryValue* data = nullptr;
    ASSERT_TRUE(body->GetString(u"kind", &kind));
    EXPECT_EQ("roger", kind);
    ASSERT_TRUE(body->GetDictionary(u"data", &data));
    int64_t timestamp = 0;
    EXPECT_TRUE(data->GetInteger64(u"timestamp", &timestamp));
    std::string client;
    EXPECT_TRUE(data->GetString(u"client_id", &client));
    EXPECT_EQ("3", client);
    RogerReceipt receipt;
    ASSERT_TRUE(MsgPump::ParseReceipt(*data, &receipt));
    EXPECT_EQ(kOwner, receipt.sender_id);
    EXPECT_EQ(12, receipt.receiver_id);
    // `*id` is the id's first character, nonzero only for "m-1".
    EXPECT_EQ(*id ? CHAT_STATE_RECEIVED : CHAT_STATE_READ, receipt.state);
    EXPECT_EQ(id, receipt.message_id);
  }
}

// The body is built by hand, and this checks it byte for byte against JSONWriter's output of the
// equivalent dictionary, including the quoting of each id.
TEST_F(MsgBodyTest, ReceiptBodyIsWhatTheJsonWriterWritesOfIt) {
  // Ids a peer may choose: quotes, escapes, controls, text beyond ASCII and
  // beyond the first plane, a lone surrogate; and none (a read receipt).
  const std::u16string ids[] = {u"",           u"m-1",        u"a\"b\\c/d",  u"tab\tnl\n\x01",
                                u"<b>好的</b>", u"\U0001F600", u"\xD800x"};
  for (const std::u16string& id : ids) {
    SCOPED_TRACE(testing::PrintToString(WideToUTF8(id)));
    const std::string body = MsgPump::BuildReceiptBody(12, id);
    std::unique_ptr<DictionaryValue> read = Data(body);
    ASSERT_TRUE(read);
    int64_t timestamp = 0;
    // The timestamp is NowMilliseconds at build time, so it is copied from the body instead of
    // predicted.
    ASSERT_TRUE(read->GetInteger64(u"data.timestamp", &timestamp));
    DictionaryValue expected;
    expected.SetString(u"kind", "roger");
    expected.SetInteger64(u"data.sender", kOwner);
    expected.SetInteger64(u"data.receiver", 12);
    expected.SetInteger64(u"data.timestamp", timestamp);
    expected.SetString(u"data.client_id", "3");
    // An empty id stands for a read receipt, written as an empty object under msg_read.
    if (id.empty())
      expected.Set(u"data.status.msg_read", new DictionaryValue);
    else
      expected.SetWideString(u"data.status.msg_receive.id", id);
    std::string written;
    JSONWriter::Write(&expected, false, &written);
    EXPECT_EQ(written, body);
  }
}

// Two receivers make a "group_sms". Receivers without a stored user row go with empty name and
// avatar, and JSONWriter orders every object's keys alphabetically, as the expected text shows.
TEST_F(MsgBodyTest, MessageBodyAsWritten) {
  ChatMessage message;
  message.id = u"ABC";
  message.conversation_id = u"12,34";
  message.content = u"hello";
  message.file_type = CHAT_FILE_PICTURE;
  message.url = u"http://h/p.jpg";
  std::string body = MsgPump::BuildMessageBody(message);
  EXPECT_EQ(
      R"({"data":{"client_id":"3","content":{"picture":{"url":"http://h/p.jpg"},"text":"hello"},)"
      R"("id":"ABC","receiver":[{"avatar":"","id":12,"name":""},{"avatar":"","id":34,"name":""}],)"
      R"("sender":{"avatar":"","id":100,"name":"Owner"}},"kind":"group_sms"})",
      body);
  // Its echo lands in the conversation it was sent to.
  std::unique_ptr<DictionaryValue> envelope = Data(body);
  DictionaryValue* data = nullptr;
  ASSERT_TRUE(envelope->GetDictionary(u"data", &data));
  ChatMessage echo;
  // The echo's sender is the owner, so its conversation is rebuilt from the receiver list in the
  // order it was written.
  ASSERT_TRUE(MsgPump::ParseMessage(*data, &echo));
  EXPECT_EQ(u"12,34", echo.conversation_id);
  EXPECT_EQ(CHAT_FILE_PICTURE, echo.file_type);

  // A name card carries the owner's uid as text under sender_card.id. With content and url
  // cleared, nothing else is written into "content".
  message.conversation_id = u"12";
  message.file_type = CHAT_FILE_NAMECARD;
  message.content.clear();
  message.url.clear();
  EXPECT_EQ(R"({"data":{"client_id":"3","content":{"sender_card":{"id":"100"}},"id":"ABC",)"
            R"("receiver":[{"avatar":"","id":12,"name":""}],)"
            R"("sender":{"avatar":"","id":100,"name":"Owner"}},"kind":"sms"})",
            MsgPump::BuildMessageBody(message));
  // "," splits into no uids, and BuildMessageBody returns an empty body rather than one with no
  // receivers.
  message.conversation_id = u",";
  EXPECT_EQ("", MsgPump::BuildMessageBody(message));
}

// The clip is 48000 bytes at 8000 samples a second of 16 bits on 2 channels, that is 32000 bytes a
// second, so it lasts 1500 ms. The duration is written as text.
TEST_F(MsgBodyTest, VoiceBodyCarriesTheLengthOfTheWavBesideTheClip) {
  const std::string clip = Folder() + "/clip";
  WavWriter* writer = WavWriter::Open(clip + ".wav", 8000, 16, 2);
  ASSERT_NE(nullptr, writer);
  writer->Write(std::string(48000, '\0').data(), 48000);
  ASSERT_TRUE(WavWriter::Close(writer));
  ChatMessage message;
  message.id = u"V";
  message.conversation_id = u"12";
  message.file_type = CHAT_FILE_VOICE;
  // file_path names the clip without ".wav"; BuildMessageBody appends the suffix before asking for
  // the WAV's length.
  message.file_path = platform::PlatformPath(clip);
  message.url = u"http://h/v.amr";
  EXPECT_EQ(R"({"data":{"client_id":"3","content":{"audio":{"duration":"1500","url":"http://h/v.amr"}},)"
            R"("id":"V","receiver":[{"avatar":"","id":12,"name":""}],)"
            R"("sender":{"avatar":"","id":100,"name":"Owner"}},"kind":"sms"})",
            MsgPump::BuildMessageBody(message));
  // Without the WAV the length is 0.
  message.file_path = platform::PlatformPath(Folder() + "/none");
  EXPECT_NE(std::string::npos, MsgPump::BuildMessageBody(message).find(R"("duration":"0")"));
}

// Only "sms" and "group_sms" bodies whose "data" is an object yield an id. In every other case
// `id` keeps what it held, hence the "-" it starts with.
TEST_F(MsgBodyTest, ExtractMessageIdOfChatBodiesOnly) {
  struct Case {
    const char* body;
    const char16_t* id;
  } cases[] = {
      {R"({"kind":"sms","data":{"id":"a","sender":{"id":12}}})", u"a"},
      {R"({"kind":"group_sms","data":{"id":"b","sender":{"id":"13"}}})", u"b"},
      {R"({"kind":"roger","data":{"id":"c","sender":14}})", u"-"},
      {R"({"kind":"sms","data":"d"})", u"-"},
      {R"([1,2])", u"-"},
  };
  for (const Case& c : cases) {
    std::u16string id = u"-";
    MsgPump::ExtractMessageId(c.body, &id);
    EXPECT_EQ(c.id, id) << c.body;
  }
}

// Records what the pump tells its observers.
class RecordingObserver : public MsgPumpObserver {
 public:
  // Each list keeps the calls in the order the pump made them, so tests can check both what was
  // heard and its order.
  std::vector<ChatMessage> messages;
  std::vector<RogerReceipt> receipts;
  std::vector<int32_t> about_me;
  void OnMessage(const ChatMessage& message) override { messages.push_back(message); }
  void OnReceipt(const RogerReceipt& receipt) override { receipts.push_back(receipt); }
  void OnAboutMe(const int32_t& count) override { about_me.push_back(count); }
  void OnSendTimeout(const std::u16string&) override {}
};

// The pump is a singleton: the observer is added for each test and removed in TearDown, so it is
// never called after its fixture is gone.
class DispatchTest : public MsgBodyTest {
 protected:
  void SetUp() override {
    MsgBodyTest::SetUp();
    pump_ = MsgPump::GetInstance();
    pump_->AddObserver(&observer_);
  }
  void TearDown() override {
    pump_->RemoveObserver(&observer_);
    MsgBodyTest::TearDown();
  }

  // `taken` is DispatchDelivery's result, done and not dropped; `done` reports separately whether
  // the delivery may be acknowledged.
  bool Dispatch(const std::string& key, const std::string& body, bool* done = nullptr) {
    MsgPumpDelivery delivery;
    delivery.routing_key = key;
    delivery.body = body;
    bool taken = pump_->DispatchDelivery(&delivery);
    if (done) *done = delivery.done;
    return taken;
  }

  MsgPump* pump_ = nullptr;
  RecordingObserver observer_;
};

// The publisher is given by the routing key, passed apart from this body, so a test can make the
// two disagree.
std::string Sms(int64_t sender, const char* id, const char* receivers = R"([{"id":100}])") {
  return std::string(R"({"kind":"sms","data":{"id":")") + id + R"(","sender":{"id":)" +
         std::to_string(sender) + R"(},"receiver":)" + receivers + R"(,"content":{"text":"t"}}})";
}

// KeySender takes the text before the first '.', so "12.100,34" is published by 12 and "x.100" by
// nobody (0). A sender that differs from that uid is dropped, yet still acknowledged as done.
TEST_F(DispatchTest, MessagesCountOnlyFromTheUserWhoPublishedThem) {
  struct Case {
    const char* name;
    const char* key;
    std::string body;
    bool taken;
    int64_t stored_sender;
  } cases[] = {
      {"a peer's message", "12.100", Sms(12, "p1"), true, 12},
      {"a peer's group message", "12.100,34", Sms(12, "p2"), true, 12},
      {"a body naming another sender", "13.100", Sms(12, "p3"), false, 12},
      {"a peer posing as the owner", "12.100", Sms(100, "p4", R"([{"id":12}])"), false, 100},
      {"a key that is no uid", "x.100", Sms(12, "p5"), false, 12},
      {"the owner's echo", "100.12", Sms(100, "o1", R"([{"id":12}])"), true, 100},
  };
  for (const Case& c : cases) {
    bool done = false;
    EXPECT_EQ(c.taken, Dispatch(c.key, c.body, &done)) << c.name;
    EXPECT_TRUE(done) << c.name;
    // The message id is the first "id" in an Sms body, and every id here has two characters.
    std::string id = c.body.substr(c.body.find("\"id\":\"") + 6, 2);
    // A dropped message must leave no row: its stored state is expected to be 0.
    EXPECT_EQ(c.taken ? CHAT_STATE_RECEIVED : 0, StoredState(c.stored_sender, id)) << c.name;
  }
  // Only the three taken messages reach the observers: the peer's, the group one and the owner's
  // echo.
  ASSERT_EQ(3u, observer_.messages.size());
  EXPECT_TRUE(observer_.messages[0].is_new);
  // A peer's group message joins the conversation with that peer alone.
  EXPECT_EQ(u"12", observer_.messages[1].conversation_id);
  // The owner's echo to 12 lands in conversation "12", taken from its receivers.
  EXPECT_EQ(u"12", observer_.messages[2].conversation_id);
}

// A message the owner sent, stored before its echo arrives. The echo with the same id must update
// that row's state to sent, not add a second row.
TEST_F(DispatchTest, EchoMarksTheWaitingMessageSent) {
  ChatMessage waiting;
  waiting.id = u"o1";
  waiting.sender_id = kOwner;
  waiting.conversation_id = u"12";
  MsgManager store;
  ASSERT_TRUE(store.AddMessage(waiting));
  ASSERT_TRUE(Dispatch("100.12", Sms(100, "o1", R"([{"id":12}])")));
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(kOwner, "o1"));
  EXPECT_EQ(1, RowCount());
}

// s1 waits in conversation 12 and s2 in conversation 100, the owner's own uid, which only a
// receipt with the owner as its sender would name.
TEST_F(DispatchTest, ReceiptsCountOnlyFromTheirPublisher) {
  MsgManager store;
  for (const char16_t* id : {u"s1", u"s2"}) {
    ChatMessage sent;
    sent.id = id;
    sent.sender_id = kOwner;
    sent.conversation_id = id == std::u16string(u"s1") ? u"12" : u"100";
    sent.state = CHAT_STATE_SENT;
    ASSERT_TRUE(store.AddMessage(sent));
  }
  const std::string read_by_12 = R"({"kind":"roger","data":{"sender":12,"receiver":100,)"
                                 R"("timestamp":1,"status":{"msg_read":{}}}})";
  // The receipt names 12 as its sender but comes under 13's key, so it is dropped before any store
  // write.
  EXPECT_FALSE(Dispatch("13.100", read_by_12));
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(kOwner, "s1"));
  EXPECT_TRUE(Dispatch("12.100", read_by_12));
  EXPECT_EQ(CHAT_STATE_READ, StoredState(kOwner, "s1"));
  ASSERT_EQ(1u, observer_.receipts.size());
  // The owner's own receipt, back through its own binding, is nobody's news.
  EXPECT_TRUE(Dispatch("100.12", MsgPump::BuildReceiptBody(12, u"")));
  EXPECT_EQ(1u, observer_.receipts.size());
  EXPECT_EQ(CHAT_STATE_SENT, StoredState(kOwner, "s2"));
}

// An integer "data" gives its count, while "7" as text counts as 0. A missing "data" drops the
// body. An unknown kind is taken and told to nobody. Text that is not JSON is dropped but
// acknowledged, since it would only come back the same.
TEST_F(DispatchTest, OtherBodies) {
  EXPECT_TRUE(Dispatch("12.100", R"({"kind":"aboutme","data":7})"));
  EXPECT_TRUE(Dispatch("12.100", R"({"kind":"aboutme","data":"7"})"));
  EXPECT_FALSE(Dispatch("12.100", R"({"kind":"aboutme"})"));
  EXPECT_EQ(std::vector<int32_t>({7, 0}), observer_.about_me);
  EXPECT_TRUE(Dispatch("12.100", R"({"kind":"poke","data":{}})"));
  bool done = false;
  EXPECT_FALSE(Dispatch("12.100", "not json", &done));
  EXPECT_TRUE(done);
  EXPECT_FALSE(Dispatch("12.100", R"({"kind":"sms"})"));
  // None of these bodies wrote a row.
  EXPECT_EQ(0, RowCount());
}

}  // namespace
