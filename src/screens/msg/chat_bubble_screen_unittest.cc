// Chat bubbles and the picture pager on the headless screen of each size,
// in a child process whose program folder holds the default theme pack: a
// conversation of every kind of bubble in a recycling list, then the pager
// a picture bubble's tap opens, with its zoom slider shown by a tap.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/test_tasks.h"
#include "base/time.h"
#include "contact/image_manager.h"
#include "contact/wuzo_user_manager.h"
#include "gtest/gtest.h"
#include "layout/item_view_pool.h"
#include "layout/m_list_item_provider.h"
#include "layout/m_list_view.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "layout/view_animator.h"
#include "msg/media/wav_writer.h"
#include "screens/msg/chat_bubble_view.h"
#include "screens/msg/image_list_view.h"
#include "screens/msg/screen_child_test.h"
#include "screens/msg/voice_playback.h"
#include "platform/display/screen.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/input.h"
#include "testing/child_process.h"
#include "views/background.h"
#include "views/fill_layout.h"
#include "views/screen_metrics.h"

namespace {

// The peer's uid doubles as the conversation id of every message (see `Conversation`), so
// `ChatBubbleView::IsFromPeer` puts rows sent by `kPeer` on the left and rows sent by `kOwner` on
// the right.
constexpr int64_t kPeer = 42;
constexpr int64_t kOwner = 100;
// Background of the peer's saved avatar, which the test counts in the first row's avatar square.
constexpr SkColor kPeerAvatarColor = 0xFF5B8DB8;

// A conversation page: the bubbles of `messages` (oldest first) in a
// recycling list that fills it.
class ConversationPage : public views::View,
                         public layout::MListItemProvider,
                         public ChatBubbleHost {
 public:
  explicit ConversationPage(std::vector<ChatMessage> messages) : messages_(std::move(messages)) {
    // `FillLayout` makes the list cover the whole page, and the page serves as both the list's row
    // provider and every bubble's host.
    SetLayoutManager(new views::FillLayout);
    SetBackground(views::Background::CreateSolidBackground(0xFFE0E8EB));
    list_ = new layout::MListView;
    list_->set_provider(this);
    AddChildView(list_);
  }
  // Deletes the list while `messages_`, `pool_` and `playback_` still exist; the `View` base
  // destructor would otherwise remove children only after these members are gone.
  ~ConversationPage() override { RemoveAllChildViews(true); }

  layout::MListView* list() const { return list_; }
  // The list holds child views only for visible rows, with child i showing row `first_row() + i`,
  // so this returns null for any row scrolled out of view.
  ChatBubbleView* Bubble(int row) {
    for (int i = 0; i < list_->GetChildViewCount(); ++i)
      if (list_->first_row() + i == row)
        return static_cast<ChatBubbleView*>(list_->GetChildViewAt(i));
    return nullptr;
  }

  int GetCount() override { return static_cast<int>(messages_.size()); }
  // Reuses a pooled bubble or makes one, and returns null past the last message. Row 0 always gets
  // a time line; later rows get one only 6 or more minutes after the previous row. Example: rows
  // sent at minutes 0, 1, 8 and 9 show time lines on rows 0 and 2 only.
  views::View* GetItemView(int index) override {
    if (index >= GetCount()) return nullptr;
    auto* bubble = static_cast<ChatBubbleView*>(pool_.Take());
    if (!bubble) bubble = new ChatBubbleView;
    const ChatMessage& m = messages_[index];
    const bool time = index == 0 || ChatBubbleView::NeedsTimeText(m.time_send,
                                                                  messages_[index - 1].time_send);
    bubble->SetMessage(m, time ? ChatBubbleView::FormatTimeText(m.time_send) : u"", this);
    return bubble;
  }
  // Returned bubbles go back to the pool that `GetItemView` takes from first.
  void ReleaseItemView(views::View* view) override { pool_.Recycle(view); }

  VoicePlayback* GetVoicePlayback() override { return &playback_; }
  // Never confirms, so tapping a failed row's resend mark sends nothing in this test.
  bool ConfirmResend() override { return false; }

 private:
  std::vector<ChatMessage> messages_;
  layout::MListView* list_;
  layout::ItemViewPool pool_;
  VoicePlayback playback_;
};

// A landscape picture with bands of colour, as a camera would send.
std::u16string WritePicture() {
  // 640x400 pixels: red grows with x, green with y, and blue alternates between two levels in
  // 80-pixel squares. Example: at (320, 0) red is 320*255/640 = 127. On an encoding failure it
  // returns an empty path, which makes the picture bubble blank, zero-high and never painted.
  SkBitmap picture;
  picture.setConfig(SkBitmap::kARGB_8888_Config, 640, 400);
  picture.allocPixels();
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x)
      *picture.getAddr32(x, y) = 0xFF000000 | (x * 255 / 640) << 16 | (y * 255 / 400) << 8 |
                                 ((x / 80 + y / 80) % 2 ? 0xC0 : 0x30);
  std::vector<unsigned char> jpeg;
  if (!EncodeBitmapAsJpeg(picture, &jpeg)) return u"";
  const std::string path = platform::ProgramFolder() + "/cache/photo.jpg";
  // Creates the cache folder that `WriteClip` also writes into; `Conversation` calls this before
  // either clip.
  std::filesystem::create_directories(platform::ProgramFolder() + "/cache");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                              jpeg.size());
  return platform::PlatformPath(path);
}

// Writes `name`.wav in the cache folder, but returns the path without the extension, because
// `SetMessage` appends ".wav" itself.
std::u16string WriteClip(const std::string& name, int ms) {
  const std::string native = platform::ProgramFolder() + "/cache/" + name;
  // Mono 16-bit audio at 8000 Hz takes 16 bytes per millisecond, so 75000 ms is 1,200,000 bytes of
  // silence. The bubble caps the shown length at 60".
  WavWriter* writer = WavWriter::Open(native + ".wav", 8000, 16, 1);
  if (!writer) return u"";
  std::vector<char> silence(16 * ms);
  writer->Write(silence.data(), silence.size());
  WavWriter::Close(writer);
  return platform::PlatformPath(native);
}

// The peer as the user cache knows it, with an avatar of its own (drawn
// under the avatar frame).
bool KeepPeer() {
  // A 64x64 avatar with a light disc of radius about 13 (squared distance under 180) centred at
  // (32, 24) over `kPeerAvatarColor`. It is saved so that `SetMessage` finds it through `GetUser`.
  WuzoUser peer;
  peer.uid = kPeer;
  peer.realname = u"张三";
  peer.avatar.setConfig(SkBitmap::kARGB_8888_Config, 64, 64);
  peer.avatar.allocPixels();
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      *peer.avatar.getAddr32(x, y) =
          (x - 32) * (x - 32) + (y - 24) * (y - 24) < 180 ? 0xFFF2C9A0 : kPeerAvatarColor;
  return WuzoUserManager().SaveUser(peer);
}

std::vector<ChatMessage> Conversation() {
  base::Time::Exploded start = {2026, 12, 1, 14, 9, 30, 0, 0};
  // Local time, in microseconds as `base::Time` keeps it internally.
  int64_t t = base::Time::FromExploded(true, start).ToInternalValue();
  const int64_t minute = 60 * 1000000LL;
  std::vector<ChatMessage> list;
  auto add = [&](bool peer, int32_t type, int32_t state, std::u16string content,
                 std::u16string file, int64_t after) {
    ChatMessage m;
    // Ids "m0" to "m7" follow list order, so a playback mark's id matches at most one row.
    m.id = u"m" + IntToWString(static_cast<int>(list.size()));
    m.conversation_id = Int64ToWString(kPeer);
    m.sender_id = peer ? kPeer : kOwner;
    m.file_type = type;
    m.state = state;
    m.content = std::move(content);
    m.file_path = std::move(file);
    // Send times accumulate. The rows fall at minutes 0, 1, 8, 9, 10, 11, 21 and 22, so only rows
    // 0, 2 and 6 show time lines.
    t += after;
    m.time_send = t;
    list.push_back(m);
  };
  add(true, CHAT_FILE_TEXT, CHAT_STATE_RECEIVED, u"明天一起吃饭吗？", u"", 0);
  add(false, CHAT_FILE_TEXT, CHAT_STATE_READ, u"好的，几点？", u"", minute);
  add(true, CHAT_FILE_PICTURE, CHAT_STATE_RECEIVED, u"", WritePicture(), 7 * minute);
  add(true, CHAT_FILE_VOICE, CHAT_STATE_RECEIVED, u"", WriteClip("you", 75000), minute);
  add(false, CHAT_FILE_VOICE, CHAT_STATE_SENT, u"", WriteClip("me", 5000), minute);
  // A namecard with no content, drawn as the "[名片]" mark with the blue sending label.
  add(false, CHAT_FILE_NAMECARD, CHAT_STATE_SENDING, u"", u"", minute);
  add(false, CHAT_FILE_TEXT, CHAT_STATE_FAILED,
      u"晚上七点在公司楼下见面，我们一起走过去，路上可以再商量点什么菜。", u"", 10 * minute);
  // The broker refused it: failed all the same.
  add(false, CHAT_FILE_TEXT, CHAT_STATE_REFUSED, u"收到了吗？", u"", minute);
  return list;
}

bool Save(const std::string& out, const std::string& name) {
  // Runs queued layout and paint work first, so the PNG holds the current frame. The file is named
  // "<name>-<width>x<height>.png".
  layout::RunPendingWork(base::MessageLoop::current());
  return platform::SaveScreenPng(out + "/" + name + "-" + std::to_string(platform::ScreenWidth()) +
                                 "x" + std::to_string(platform::ScreenHeight()) + ".png");
}

// Lets the page slide run to its end.
void FinishSlide() {
  // Moves the virtual clock past twice the slide length. Stepping the animator then sees its end
  // time passed, and the pending work lays out the result.
  platform::AdvanceVirtualClock(layout::ViewAnimator::kDurationMs * 2);
  layout::ViewAnimator::Get()->StepNow();
  layout::RunPendingWork(base::MessageLoop::current());
}

void Tap(const gfx::Point& at) {
  // Down and up are injected with queued work run in between, so the view handling the tap sees a
  // press and a release as separate events.
  platform::InjectPen(platform::PenAction::kDown, {at.x(), at.y()});
  layout::RunPendingWork(base::MessageLoop::current());
  platform::InjectPen(platform::PenAction::kUp, {at.x(), at.y()});
  layout::RunPendingWork(base::MessageLoop::current());
}

// argv[1]: the output folder. Saves bubbles, pager and pager-slider.
WUZO_CHILD_MAIN(chat_bubble_screens) {
  // Exit codes: 2 no output folder, 7 peer not saved, 3 a screen not saved, 4 picture row missing
  // or unpainted, 5 pager not on top, 6 slider not shown.
  if (argc < 2) return 2;
  const std::string out = argv[1];
  views::InitScreenMetrics();
  EnsureResourceBundleForTesting();
  // A fixed virtual start time, so the drawn clock-dependent output does not vary from run to run.
  platform::UseVirtualClock(0, FILETIME{0, 0x01d00000});
  base::AtExitManager at_exit;
  base::MessageLoopForUI loop;
  if (!KeepPeer()) return 7;
  layout::PageStackTestWindow window;
  layout::RunPendingWork(&loop);
  auto* page = new ConversationPage(Conversation());
  window.navigation()->PushView(page, false);
  // Asks the provider for the visible rows.
  page->list()->Reload();
  if (!Save(out, "bubbles")) return 3;
  // The newest messages, as the conversation screen keeps them in view.
  page->list()->ScrollBy(page->list()->GetMaxScrollOffset());
  page->list()->Reload();
  if (!Save(out, "bubbles-end")) return 3;
  // Back to the top, so row 2 (the picture) is visible and `Bubble(2)` can find it.
  page->list()->ResetScroll();
  page->list()->Reload();
  layout::RunPendingWork(&loop);

  ChatBubbleView* picture = page->Bubble(2);
  // `content_rect` is set only when the picture is painted, so an empty one means the row never
  // drew its thumbnail.
  if (!picture || picture->content_rect().IsEmpty()) return 4;
  gfx::Point centre = picture->content_rect().CenterPoint();
  // `content_rect` is in the bubble's coordinates; taps are injected in screen coordinates.
  views::View::ConvertPointToScreen(picture, &centre);
  Tap(centre);
  FinishSlide();
  // The tap pushed an `ImageListView` onto the page stack; any other top view fails the run.
  auto* pager = dynamic_cast<ImageListView*>(window.navigation()->GetTopView());
  if (!pager) return 5;
  if (!Save(out, "pager")) return 3;
  gfx::Point middle(pager->width() / 2, pager->height() / 2);
  views::View::ConvertPointToScreen(pager, &middle);
  Tap(middle);
  if (!pager->IsSliderShown()) return 6;
  if (!Save(out, "pager-slider")) return 3;
  return 0;
}

class ChatBubbleScreenTest : public msg_ui_testing::ScreenChildTest {};

TEST_F(ChatBubbleScreenTest, BubblesAndThePagerAreDrawnOnBothScreenSizes) {
  ExpectScreens(
      "chat_bubble_screens", {"bubbles", "bubbles-end", "pager", "pager-slider"},
      [](const layout::ScreenCase& c, const std::string& name, const SkBitmap& screen) {
        // Only the first screen is checked. Row 0 comes from the peer, so its avatar sits S(6)
        // from the left edge, S(35) wide, below the time line.
        if (name != "bubbles") return;
        // The first row's avatar shows through its frame, left of the bubble.
        int avatar_pixels = 0;
        for (int y = 0; y < 60 * c.scale; ++y)
          for (int x = 6 * c.scale; x < 41 * c.scale; ++x)
            avatar_pixels += layout::NearColour(*screen.getAddr32(x, y), kPeerAvatarColor);
        // Requires more than 100 scaled pixels near the avatar's background colour, so the avatar
        // must show through its frame.
        EXPECT_GT(avatar_pixels, 100 * c.scale * c.scale);
      },
      "chat_");
}

}  // namespace
