// Chat bubbles filled from messages of a logged-in phone's program folder:
// their heights, sides, state labels and time lines, where the bubble
// pieces land on a canvas, and what a tap does (resend, play and stop a
// voice clip with the playback mark under the virtual clock).
#include "screens/msg/chat_bubble_view.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/themed_images.h"
#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "layout/styled_text.h"
#include "layout/text_patterns.h"
#include "msg/media/wav_writer.h"
#include "msg/msg_test_support.h"
#include "screens/msg/chat_screen_test.h"
#include "screens/msg/voice_playback.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"
#include "views/canvas_pixels.h"
#include "views/screen_metrics.h"

namespace {

// Uid of the logged-in owner; a message whose sender_id equals it is drawn on the owner's side,
// and any other sender counts as the peer.
const int64_t kOwner = msg_testing::Owner().uid;
constexpr int64_t kPeer = 42;
// Every Paint lays the bubble out at this width, so the pixel positions and expected heights below
// are computed against it.
constexpr int kWidth = 480;

// Test pieces: solid colours, the peer's bubble with a 14-pixel left column
// and an 8-pixel right one, the owner's the other way round; rows 28, 1
// and 8 pixels high.
constexpr SkColor kTopLeft = 0xFFFF0000, kTop = 0xFFFFFF00, kTopRight = 0xFF0000FF;
constexpr SkColor kSide = 0xFF808080, kCenter = 0xFF00FFFF;
constexpr SkColor kBottomLeft = 0xFF00FF00, kBottom = 0xFFFF00FF, kBottomRight = 0xFFFFFFFF;
// The resend mark shares its colour with kBottomLeft, so it is only checked at the avatar place,
// outside the bubble's pieces.
constexpr SkColor kResendMark = 0xFF00FF00;
// Same value as kBottom, so the missing-picture mark is only checked inside the content rect.
constexpr SkColor kMissingPicture = 0xFFFF00FF;
// The top and bottom rows together give every bubble a fixed 36 pixels around its content.
constexpr int kTopHeight = 28, kBottomHeight = 8;

// Packs an ARGB colour into RGB565 by dropping the low bits and the alpha, the form Pixel reads
// back; for example kSide 0xFF808080 gives 16<<11 | 32<<5 | 16 = 0x8410.
uint16_t To565(SkColor c) {
  return static_cast<uint16_t>((((c >> 16) & 0xFF) >> 3) << 11 | (((c >> 8) & 0xFF) >> 2) << 5 |
                               ((c & 0xFF) >> 3));
}

// Themed image source for the tests: each known name becomes a solid block of a known size and
// colour, cached in a static map so repeated lookups return the same bitmap, and an unknown name
// returns nullptr.
SkBitmap* TestImage(const std::u16string& name) {
  static std::map<std::u16string, SkBitmap> images;
  auto found = images.find(name);
  if (found != images.end()) return &found->second;
  const std::string n = WideToUTF8(name);
  int w = 0, h = 0;
  SkColor color = 0;
  // rfind with position 0 is a starts-with test.
  const bool peer = n.rfind("chat_btn_yellow", 0) == 0;
  if (peer || n.rfind("chat_btn_white", 0) == 0) {
    // Strips the 15- or 14-character prefix, leaving a suffix such as "_top_left" to match against
    // the table.
    const std::string part = n.substr(peer ? 15 : 14);
    // The peer's bubble has its wide column on the left, the owner's on the right.
    const int left_w = peer ? 14 : 8, right_w = peer ? 8 : 14;
    struct Part { const char* name; int w, h; SkColor color; } parts[] = {
        {"_top_left", left_w, kTopHeight, kTopLeft}, {"_top", 1, kTopHeight, kTop},
        {"_top_right", right_w, kTopHeight, kTopRight}, {"_left", left_w, 1, kSide},
        {"_center", 1, 1, kCenter}, {"_right", right_w, 1, kSide},
        {"_bottom_left", left_w, kBottomHeight, kBottomLeft},
        {"_bottom", 1, kBottomHeight, kBottom},
        {"_bottom_right", right_w, kBottomHeight, kBottomRight}};
    // A suffix that matches no entry leaves w at 0, so that image is reported missing.
    for (const Part& p : parts)
      if (part == p.name) w = p.w, h = p.h, color = p.color;
  } else if (n.rfind("btn_record_", 0) == 0) {
    // Record buttons are green when the name contains "play" and blue otherwise.
    w = 64, h = 32, color = n.find("play") != std::string::npos ? 0xFF00FF00 : 0xFF0000FF;
  } else if (n == "chat_bubble") {
    w = 35, h = 35, color = kResendMark;
  } else if (n == "bar_del") {
    w = 24, h = 24, color = kMissingPicture;
  }
  if (!w) return nullptr;
  // Only names that matched are stored; misses are worked out again on each call.
  SkBitmap& image = images[name];
  image.setConfig(SkBitmap::kARGB_8888_Config, w, h);
  image.allocPixels();
  image.eraseColor(color);
  return &image;
}

// Expected sizes are written through this scaling so that the cases hold on every screen size.
int S(int size) { return views::ScaleForScreen(size); }

class TestHost : public ChatBubbleHost {
 public:
  // Every bubble given this host shares one playback, which is what lets the last test see a
  // single marked bubble across several views.
  VoicePlayback* GetVoicePlayback() override { return &playback; }
  // Counts each confirmation the bubble asks for and answers with `answer`, so a test can decline
  // or accept.
  bool ConfirmResend() override {
    ++asked;
    return answer;
  }
  void ResendMessage(const ChatMessage& message) override { resent.push_back(message); }

  VoicePlayback playback;
  bool answer = true;
  int asked = 0;
  std::vector<ChatMessage> resent;
};

class ChatBubbleTest : public ChatScreenTest {
 protected:
  void SetUp() override {
    // The base SetUp logs in and starts the virtual clock; a fatal failure there stops this SetUp
    // before the image source is installed.
    ASSERT_NO_FATAL_FAILURE(ChatScreenTest::SetUp());
    // Bubble pieces then come from TestImage; TearDown removes the source so that later tests draw
    // with the real theme.
    app::SetThemedImageSource(&TestImage);
  }
  void TearDown() override {
    app::SetThemedImageSource(nullptr);
    ChatScreenTest::TearDown();
  }

  // A received message from the peer with only its text set; callers adjust the file type and
  // path.
  static ChatMessage PeerText(const std::u16string& text) {
    ChatMessage m;
    m.id = u"p1";
    m.conversation_id = Int64ToWString(kPeer);
    m.sender_id = kPeer;
    m.content = text;
    m.state = CHAT_STATE_RECEIVED;
    return m;
  }
  // Only a text message gets content; the other types are left empty for the test to fill.
  static ChatMessage OwnMessage(int32_t type, int32_t state) {
    ChatMessage m;
    m.id = u"o1";
    m.conversation_id = Int64ToWString(kPeer);
    m.sender_id = kOwner;
    m.file_type = type;
    m.state = state;
    if (type == CHAT_FILE_TEXT) m.content = u"你好";
    return m;
  }

  // A WAV of `ms` milliseconds at the platform path `path` + ".wav".
  static std::u16string WriteClip(const std::string& name, int ms) {
    const std::string native = platform::ProgramFolder() + "/" + name;
    WavWriter* writer = WavWriter::Open(native + ".wav", 8000, 16, 1);
    EXPECT_TRUE(writer);
    if (writer) {
      // At 8000 Hz, 16-bit, mono the clip takes 16 bytes per millisecond, so 75000 ms is 1,200,000
      // bytes of silence.
      std::vector<char> silence(16 * ms);
      writer->Write(silence.data(), silence.size());
      EXPECT_TRUE(WavWriter::Close(writer));
    }
    return platform::PlatformPath(native);
  }

  static std::string SoundEvents() {
    // Reads the device's sound event log from the program folder; when the file is missing the
    // result is empty and every find fails.
    std::ifstream in(platform::ProgramFolder() + "/device/sound/events");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Sends a left-button release at the centre of `where`, the event the bubble treats as a tap.
  static void Tap(ChatBubbleView* bubble, const gfx::Rect& where) {
    bubble->OnClick(views::MouseEvent(views::Event::ET_MOUSE_RELEASED, where.CenterPoint().x(),
                                      where.CenterPoint().y(), views::Event::EF_LEFT_BUTTON_DOWN));
  }

  // Paints `bubble` at the test width; the canvas stays for reading.
  void Paint(ChatBubbleView* bubble) {
    // At least one row, so the canvas can be made even for a bubble whose height is 0.
    const int height = std::max(1, bubble->GetHeightForWidth(kWidth));
    bubble->SetBounds(0, 0, kWidth, height);
    canvas_ = std::make_unique<gfx::Canvas>(kWidth, height, true);
    // Black fill, so any pixel the bubble leaves untouched reads 0 in RGB565.
    canvas_->FillRectInt(0xFF000000, 0, 0, kWidth, height);
    bubble->Paint(canvas_.get());
  }
  uint16_t Pixel(int x, int y) { return views::PixelAt(*canvas_, x, y); }

  // The UI loop that RunLoopUntil drives while a clip's playback wait runs.
  base::MessageLoopForUI loop_;
  std::unique_ptr<gfx::Canvas> canvas_;
};

TEST_F(ChatBubbleTest, HeightFollowsTheContentAndTheTimeLine) {
  const gfx::Font content_font = gfx::Font::CreateFont(gfx::Font().GetFontName(), S(12));
  const gfx::Font time_font = gfx::Font::CreateFont(gfx::Font().GetFontName(), S(10));
  // Content up to S(20) tall fits inside these 36 pixels; only the excess grows the bubble.
  const int pieces = kTopHeight + kBottomHeight;
  const int time_line = S(3) + time_font.GetHeight();
  // A text that wraps at half the row's width, and its measured height.
  const std::u16string long_text(60, u'字');
  scoped_refptr<layout::StyledText> wrapped = new layout::StyledText;
  layout::ChatPatternSet()->Parse(long_text, wrapped.get());
  int wrap_w = kWidth / 2, wrap_h = 0;
  wrapped->CalculateSize(content_font, &wrap_w, &wrap_h);
  // The wrapped text must be taller than S(20), or the "wrapped text grows" case would add
  // nothing.
  ASSERT_GT(wrap_h, S(20));

  // Worked example: a picture is S(50) tall, so it adds S(50) - S(20) = S(30) beyond the pieces;
  // voice bubbles use no pieces and take S(35) instead, and empty text gives height 0.
  struct Case {
    const char* what;
    int32_t type;
    std::u16string content;
    std::u16string file;
    bool time;
    int height;
  } cases[] = {
      {"nothing to show", CHAT_FILE_TEXT, u"", u"", true, 0},
      {"one line adds nothing", CHAT_FILE_TEXT, u"你好", u"", false, S(14) + pieces},
      {"with a time line", CHAT_FILE_TEXT, u"你好", u"", true, S(14) + time_line + pieces},
      {"wrapped text grows", CHAT_FILE_TEXT, long_text, u"", false,
       S(14) + wrap_h - S(20) + pieces},
      {"namecard", CHAT_FILE_NAMECARD, u"", u"", false,
       S(14) + content_font.GetHeight() + pieces},
      {"picture", CHAT_FILE_PICTURE, u"", u"/nowhere.jpg", false,
       S(14) + S(50) - S(20) + pieces},
      {"voice", CHAT_FILE_VOICE, u"", u"/nowhere", false, S(14) + S(35)},
      {"voice with a time line", CHAT_FILE_VOICE, u"", u"/nowhere", true,
       S(14) + time_line + S(35)},
  };
  TestHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChatMessage m = PeerText(c.content);
    m.file_type = c.type;
    m.file_path = c.file;
    ChatBubbleView bubble;
    // A non-empty time text adds a time line of S(3) plus the time font's height; an empty one
    // adds nothing.
    bubble.SetMessage(m, c.time ? u"2026-12-14 15:20" : u"", &host);
    EXPECT_EQ(c.height, bubble.GetHeightForWidth(kWidth));
  }
}

TEST_F(ChatBubbleTest, SideAndStateLabelFollowTheSenderAndTheState) {
  struct Case {
    int64_t sender;
    int32_t state;
    bool peer;
    std::u16string label;
    SkColor color;
  } cases[] = {
      {kPeer, CHAT_STATE_RECEIVED, true, u"", 0},
      {kOwner, CHAT_STATE_RECEIVED, false, u"", 0},
      {kOwner, CHAT_STATE_SENT, false, u"已发送", 0xFF56B60A},
      {kOwner, CHAT_STATE_SENDING, false, u"发送中", 0xFF1D8AC7},
      {kOwner, CHAT_STATE_FAILED, false, u"发送失败", 0xFFDF5C5A},
      {kOwner, CHAT_STATE_REFUSED, false, u"发送失败", 0xFFDF5C5A},
      {kOwner, CHAT_STATE_READ, false, u"已读", 0xFFE19910},
  };
  TestHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ChatMessage m = OwnMessage(CHAT_FILE_TEXT, c.state);
    m.sender_id = c.sender;
    ChatBubbleView bubble;
    bubble.SetMessage(m, u"", &host);
    // The side depends only on the sender: a received-state message from the owner is still on the
    // owner's side.
    EXPECT_EQ(c.peer, bubble.IsFromPeer());
    SkColor color = 0;
    // StateLabel is static and depends only on the state; a received message has an empty label
    // and colour 0, and failed and refused share one label.
    EXPECT_EQ(c.label, ChatBubbleView::StateLabel(c.state, &color));
    EXPECT_EQ(c.color, color);
  }
}

TEST_F(ChatBubbleTest, PiecesLandOnTheSenderSideAroundTheContent) {
  TestHost host;
  // Bubble pieces start S(3) below the top of the view.
  const int top = S(3);
  {
    // The peer's bubble starts right of the avatar column.
    ChatBubbleView bubble;
    bubble.SetMessage(PeerText(u"你好"), u"", &host);
    Paint(&bubble);
    EXPECT_EQ(To565(kTopLeft), Pixel(S(51), top));
    // 13 is the last pixel of the peer's 14-pixel left column, on the last row of the top piece.
    EXPECT_EQ(To565(kTopLeft), Pixel(S(51) + 13, top + kTopHeight - 1));
    EXPECT_EQ(To565(kBottomLeft), Pixel(S(51), top + kTopHeight));
    // The pixel just left of the bubble is still the black fill.
    EXPECT_EQ(0u, Pixel(S(51) - 1, top));
  }
  {
    // The owner's ends at the avatar column on the right; a failed message
    // shows the resend mark in the avatar's place.
    ChatBubbleView bubble;
    bubble.SetMessage(OwnMessage(CHAT_FILE_TEXT, CHAT_STATE_FAILED), u"", &host);
    Paint(&bubble);
    EXPECT_EQ(To565(kTopRight), Pixel(kWidth - S(51) - 1, top));
    // The owner's right column is 14 pixels wide, ending just left of the S(51) avatar column.
    EXPECT_EQ(To565(kTopRight), Pixel(kWidth - S(51) - 14, top));
    EXPECT_EQ(To565(kBottomRight), Pixel(kWidth - S(51) - 1, top + kTopHeight));
    EXPECT_EQ(0u, Pixel(kWidth - S(51), top));
    // The avatar rect is S(35) square, S(41) from the right edge and level with the bubble's top.
    EXPECT_EQ(gfx::Rect(kWidth - S(41), top, S(35), S(35)), bubble.avatar_rect());
    EXPECT_EQ(To565(kResendMark), Pixel(kWidth - S(41) + S(17), top + S(17)));
  }
  {
    // A taller content stretches the middle row; a picture that does not
    // decode shows the missing mark where the thumbnail goes.
    ChatBubbleView bubble;
    ChatMessage m = OwnMessage(CHAT_FILE_PICTURE, CHAT_STATE_SENT);
    m.file_path = u"/nowhere.jpg";
    bubble.SetMessage(m, u"", &host);
    Paint(&bubble);
    // Worked from the right: avatar column S(51), then the 14-pixel right column, then the S(50)
    // picture.
    const int content_x = kWidth - S(51) - 14 - S(50);
    // Content starts S(20) above the bottom of the top row, which is why only the excess over
    // S(20) stretches the bubble.
    const int content_y = top + kTopHeight - S(20);
    EXPECT_EQ(gfx::Rect(content_x, content_y, S(50), S(50)), bubble.content_rect());
    EXPECT_EQ(To565(kMissingPicture), Pixel(content_x + 1, content_y + 1));
    // The owner's left column is 8 pixels wide, so content_x - 8 falls in its side piece.
    EXPECT_EQ(To565(kSide), Pixel(content_x - 8, top + kTopHeight + 1));
    // The middle row is stretched to S(30), the picture's excess over S(20).
    EXPECT_EQ(To565(kCenter), Pixel(content_x + S(50) - 1, top + kTopHeight + S(30) - 1));
    EXPECT_EQ(To565(kBottom), Pixel(content_x + 1, top + kTopHeight + S(30)));
  }
}

// The seconds field is dropped in the formatted text.
TEST_F(ChatBubbleTest, TimeLinesComeSixWholeMinutesApart) {
  base::Time::Exploded at = {2026, 12, 1, 14, 9, 5, 7, 0};
  const int64_t t = base::Time::FromExploded(true, at).ToInternalValue();
  EXPECT_EQ(u"2026-12-14 09:05", ChatBubbleView::FormatTimeText(t));
  // Internal time values are in microseconds.
  const int64_t minute = 60 * 1000000LL;
  struct Case {
    int64_t previous;
    bool shown;
  } cases[] = {
      {t - 5 * minute, false},      {t - 6 * minute + 1, false}, {t - 6 * minute, true},
      {t + 6 * minute, true},       {t + 5 * minute + 59000000, false}, {t, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.previous - t);
    EXPECT_EQ(c.shown, ChatBubbleView::NeedsTimeText(t, c.previous));
  }
}

TEST_F(ChatBubbleTest, AFailedMessageIsResentUnderItsOwnIdOnlyWhenConfirmed) {
  // Failed for want of an answer, or refused by the broker.
  for (int32_t state : {CHAT_STATE_FAILED, CHAT_STATE_REFUSED}) {
    SCOPED_TRACE(state);
    TestHost host;
    ChatBubbleView bubble;
    ChatMessage failed = OwnMessage(CHAT_FILE_TEXT, state);
    bubble.SetMessage(failed, u"", &host);
    Paint(&bubble);
    EXPECT_EQ(To565(kResendMark), Pixel(kWidth - S(41) + S(17), S(3) + S(17)));
    // A tap beside the mark asks nothing.
    Tap(&bubble, gfx::Rect(S(100), S(3), 4, 4));
    EXPECT_EQ(0, host.asked);
    host.answer = false;
    // When the answer is no, the host is asked once and nothing is resent.
    Tap(&bubble, bubble.avatar_rect());
    EXPECT_EQ(1, host.asked);
    EXPECT_TRUE(host.resent.empty());
    host.answer = true;
    Tap(&bubble, bubble.avatar_rect());
    ASSERT_EQ(1u, host.resent.size());
    // The resent message keeps the failed one's id, conversation and content.
    EXPECT_EQ(failed.id, host.resent[0].id);
    EXPECT_EQ(failed.conversation_id, host.resent[0].conversation_id);
    EXPECT_EQ(failed.content, host.resent[0].content);
  }

  // A sent message's avatar is no resend mark.
  TestHost host;
  ChatBubbleView sent;
  sent.SetMessage(OwnMessage(CHAT_FILE_TEXT, CHAT_STATE_SENT), u"", &host);
  Paint(&sent);
  // Only failed or refused messages treat an avatar tap as a resend.
  Tap(&sent, sent.avatar_rect());
  EXPECT_EQ(0, host.asked);
}

TEST_F(ChatBubbleTest, AVoiceTapPlaysTheClipAndMarksTheBubbleForItsLength) {
  TestHost host;
  ChatMessage m = PeerText(u"");
  m.file_type = CHAT_FILE_VOICE;
  m.file_path = WriteClip("clip", 75000);
  ChatBubbleView bubble;
  bubble.SetMessage(m, u"", &host);
  // The length comes from the WAV file written above.
  EXPECT_EQ(75000, bubble.voice_length_ms());
  Paint(&bubble);
  // Taps are aimed at content_rect, which is only set once Paint has laid the bubble out.
  ASSERT_FALSE(bubble.content_rect().IsEmpty());

  // Virtual clock time, so the 75-second wait does not take real time.
  const ULONGLONG started = platform::VirtualNowMs();
  Tap(&bubble, bubble.content_rect());
  EXPECT_EQ(ChatBubbleView::kPlaying, bubble.play_state());
  EXPECT_EQ(m.id, host.playback.playing_id());
  // The sound log names the clip with ".wav" appended to the message's path.
  EXPECT_NE(std::string::npos,
            SoundEvents().find("play " + platform::ProgramFolder() + "/clip.wav"));
  // The mark lasts the clip's whole length, then the bubble is idle again.
  ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [&] { return !host.playback.IsWaiting(); }));
  EXPECT_EQ(ChatBubbleView::kIdle, bubble.play_state());
  // Virtual time moved on by at least the clip's length before the mark cleared.
  EXPECT_GE(platform::VirtualNowMs() - started, 75000ull);
  EXPECT_TRUE(host.playback.playing_id().empty());

  // A tap on the playing bubble stops the mark and the sound at once.
  Tap(&bubble, bubble.content_rect());
  ASSERT_EQ(ChatBubbleView::kPlaying, bubble.play_state());
  const ULONGLONG stopped = platform::VirtualNowMs();
  Tap(&bubble, bubble.content_rect());
  ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [&] { return !host.playback.IsWaiting(); }));
  EXPECT_EQ(ChatBubbleView::kIdle, bubble.play_state());
  // The second tap ended the wait well before the clip's length.
  EXPECT_LT(platform::VirtualNowMs() - stopped, 75000ull);
  EXPECT_NE(std::string::npos, SoundEvents().find("stop"));
}

TEST_F(ChatBubbleTest, OneBubbleIsMarkedAtATimeAndARefilledRowKeepsTheMark) {
  TestHost host;
  ChatMessage first = PeerText(u"");
  first.file_type = CHAT_FILE_VOICE;
  first.file_path = WriteClip("first", 3000);
  ChatMessage second = first;
  second.id = u"p2";
  second.file_path = WriteClip("second", 3000);
  ChatMessage missing = first;
  missing.id = u"p3";
  // No WAV exists at this path, so this message's clip has length 0.
  missing.file_path = platform::PlatformPath(platform::ProgramFolder() + "/missing");

  auto a = std::make_unique<ChatBubbleView>();
  ChatBubbleView b, c;
  a->SetMessage(first, u"", &host);
  b.SetMessage(second, u"", &host);
  c.SetMessage(missing, u"", &host);
  // Each bubble is painted so that its content rect is set for the taps.
  for (ChatBubbleView* bubble : {a.get(), &b, &c}) Paint(bubble);

  // A clip without a file has length 0: it plays nothing and is not marked.
  Tap(&c, c.content_rect());
  EXPECT_EQ(ChatBubbleView::kIdle, c.play_state());
  EXPECT_FALSE(host.playback.IsWaiting());

  Tap(a.get(), a->content_rect());
  Tap(&b, b.content_rect());
  EXPECT_EQ(ChatBubbleView::kPlaying, a->play_state());
  EXPECT_EQ(ChatBubbleView::kIdle, b.play_state());
  EXPECT_NE(std::string::npos, SoundEvents().find("second.wav"));

  // The row scrolls out (its bubble is recycled for another message) and a
  // fresh bubble shows the playing message: the mark moves with it.
  a->SetMessage(missing, u"", &host);
  EXPECT_EQ(ChatBubbleView::kIdle, a->play_state());
  ChatBubbleView again;
  again.SetMessage(first, u"", &host);
  // A fresh bubble showing the playing message's id takes the mark, and the playback points at it.
  EXPECT_EQ(ChatBubbleView::kPlaying, again.play_state());
  EXPECT_EQ(&again, host.playback.playing_bubble());
  a.reset();
  // Destroying a bubble that no longer holds the mark leaves the playback's pointer alone.
  EXPECT_EQ(&again, host.playback.playing_bubble());
  // A marked bubble that goes away leaves the mark without a bubble, and
  // the wait still ends in order.
  {
    ChatBubbleView short_lived;
    short_lived.SetMessage(first, u"", &host);
    // The mark moves to the newest bubble for that id, leaving `again` idle.
    EXPECT_EQ(ChatBubbleView::kIdle, again.play_state());
  }
  // Destroying the marked bubble clears the playback's pointer, while the playing id stays until
  // the wait ends.
  EXPECT_EQ(nullptr, host.playback.playing_bubble());
  ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [&] { return !host.playback.IsWaiting(); }));
  EXPECT_TRUE(host.playback.playing_id().empty());
}

}  // namespace
