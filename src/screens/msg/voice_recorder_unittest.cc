// Hold-to-talk on a logged-in phone under the virtual clock: the overlay's
// texts second by second (recording dots, the countdown from second 50,
// the end at 60 seconds, processing dots), and what becomes of a finished
// clip: sent, too short, failed, kept for a conversation with oneself or a
// cancelled name check.
#include "screens/msg/voice_recorder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/utf_string_conversions.h"
#include "layout/long_press_button.h"
#include "msg/media/amr_wav.h"
#include "msg/msg_test_support.h"
#include "screens/msg/chat_screen_test.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/program_folder.h"
#include "platform/storage/file_name_mapping.h"
#include "views/controls/label.h"

namespace {

// The logged-in owner's uid; a conversation with this id is a conversation with oneself.
const int64_t kOwner = msg_testing::Owner().uid;

// The screen: logs the overlay label's text at every layout.
class Screen : public views::View {
 public:
  void Layout() override {
    // The recorder lays out the screen after each label change, so this logs every text shown,
    // stamped with virtual milliseconds since the hold began.
    if (label) shown.emplace_back(platform::VirtualNowMs() - start, label->GetText());
  }
  views::Label* label = nullptr;
  ULONGLONG start = 0;
  std::vector<std::pair<ULONGLONG, std::u16string>> shown;
};

class Delegate : public VoiceRecorderDelegate {
 public:
  // `named` sets the answer to the name check, and `sent` and `messages` collect what the recorder
  // handed back.
  bool CheckGuestName() override { return named; }
  void SendVoiceMessage(const std::u16string& path) override { sent.push_back(path); }
  void ShowRecordingMessage(const std::u16string& text) override { messages.push_back(text); }

  bool named = true;
  std::vector<std::u16string> sent;
  std::vector<std::u16string> messages;
};

class VoiceRecorderTest : public ChatScreenTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ChatScreenTest::SetUp());
    // These become children of screen_. The fixture keeps the raw pointers to attach them to each
    // recorder.
    label_ = new views::Label;
    overlay_ = new views::View;
    button_ = new layout::LongPressButton(nullptr, u"");
    screen_.label = label_;
    screen_.AddChildView(label_);
    screen_.AddChildView(overlay_);
    screen_.AddChildView(button_);
  }
  std::unique_ptr<VoiceRecorder> MakeRecorder(const std::u16string& conversation) {
    auto recorder = std::make_unique<VoiceRecorder>(conversation, &delegate_);
    recorder->Attach(&screen_, button_, overlay_, label_);
    return recorder;
  }

  // Holds the record button for `ms` of virtual time, releases it and
  // waits for the clip to be handled.
  void Hold(VoiceRecorder* recorder, int ms) {
    screen_.start = platform::VirtualNowMs();
    recorder->StartRecording();
    // The quit task ends Run after `ms` of virtual time, which stands for the length of the press.
    loop_.PostDelayedTask(FROM_HERE, new QuitTask, ms);
    loop_.Run();
    recorder->StopRecording();
    // The tick runs until the clip has been handled, so once IsBusy is false the delegate's
    // outcome is already recorded.
    ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [&] { return !recorder->IsBusy(); }));
  }

  static std::vector<std::string> CacheFiles() {
    std::vector<std::string> files;
    std::error_code error;
    // With the error-code overload, a missing cache folder yields no entries instead of throwing.
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::ProgramFolder() + "/cache", error))
      files.push_back(entry.path().filename().string());
    return files;
  }

  class QuitTask : public base::Task {
   public:
    void Run() override { base::MessageLoop::current()->Quit(); }
  };

  // A UI-type loop, which the recorder's thread-handle watching requires.
  base::MessageLoopForUI loop_;
  Screen screen_;
  // Children of the screen.
  views::Label* label_ = nullptr;
  views::View* overlay_ = nullptr;
  layout::LongPressButton* button_ = nullptr;
  Delegate delegate_;
};

TEST(VoiceRecorderOverlayTest, EachCounterShowsItsTextAndMovesOn) {
  struct Case {
    int counter;
    std::u16string text;
    int next;
  } cases[] = {
      {0, u"正在录音   ", 1},  {1, u"正在录音.  ", 2},  {2, u"正在录音.. ", 3},
      {3, u"正在录音...", 0},  {-1, u"正在处理   ", -2}, {-2, u"正在处理.  ", -3},
      {-3, u"正在处理.. ", -4}, {-4, u"正在处理...", -1}, {50, u"录音剩余9秒", 51},
      {58, u"录音剩余1秒", 59}, {59, u"录音剩余0秒", 0},  {4, u"录音剩余55秒", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    // 1000 lies outside every counter range, so a `next` that is never written would show up here.
    int next = 1000;
    EXPECT_EQ(c.text, VoiceRecorder::OverlayText(c.counter, &next));
    EXPECT_EQ(c.next, next);
  }
}

TEST_F(VoiceRecorderTest, HoldingSixtySecondsCountsDownAndEndsByItself) {
  auto recorder = MakeRecorder(u"42");
  screen_.start = platform::VirtualNowMs();
  recorder->StartRecording();
  EXPECT_TRUE(overlay_->IsVisible());
  // Nobody releases the button.
  ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [&] { return !recorder->IsBusy(); }, 120000));
  EXPECT_FALSE(overlay_->IsVisible());

  // What the label showed at each whole second.
  std::map<ULONGLONG, std::u16string> at;
  for (const auto& [ms, text] : screen_.shown)
    if (ms % 1000 == 0) at[ms / 1000] = text;
  const std::u16string dots[] = {u"正在录音   ", u"正在录音.  ", u"正在录音.. ", u"正在录音..."};
  EXPECT_EQ(dots[0], at[0]);
  // Because the first tick repeats counter 0's text, second s shows dots[(s-1)%4]; second 5, for
  // example, shows dots[0] again.
  for (ULONGLONG s = 1; s < 50; ++s) EXPECT_EQ(dots[(s - 1) % 4], at[s]) << s;
  for (ULONGLONG s = 50; s < 60; ++s)
    EXPECT_EQ(u"录音剩余" + IntToWString(59 - static_cast<int>(s)) + u"秒", at[s]) << s;
  // At 60 seconds the limit stopped the recording, and that second's last tick shows the first
  // processing dot.
  EXPECT_EQ(u"正在处理   ", at[60]);

  ASSERT_EQ(1u, delegate_.sent.size());
  EXPECT_TRUE(delegate_.messages.empty());
  std::string native;
  ASSERT_TRUE(platform::NativePath(delegate_.sent[0].c_str(), &native));
  const int32_t length = GetWavDurationMs(native + ".wav");
  // The clip covers the whole minute, with at most 100 ms more.
  EXPECT_GE(length, 60000);
  EXPECT_LE(length, 60100);
  // The AMR of a sent clip stays on disk for the message.
  EXPECT_TRUE(std::filesystem::exists(native));
}

TEST_F(VoiceRecorderTest, ClipsTooShortOrSilentAreRefusedAndTheirFilesRemoved) {
  struct Case {
    bool stalled;
    int hold_ms;
    std::u16string message;
  } cases[] = {{false, 500, u"录音时间太短"}, {true, 2000, u"录音失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold_ms);
    const std::string stall = platform::DeviceFolder("mic") + "/stalled";
    // With this file present, a 2-second hold is expected to end as "录音失败", the outcome for a
    // length of 0.
    if (c.stalled) std::ofstream(stall) << "";
    delegate_.messages.clear();
    auto recorder = MakeRecorder(u"42");
    ASSERT_NO_FATAL_FAILURE(Hold(recorder.get(), c.hold_ms));
    EXPECT_EQ(std::vector<std::u16string>{c.message}, delegate_.messages);
    EXPECT_TRUE(delegate_.sent.empty());
    // A refused clip leaves neither its AMR nor its WAV behind.
    EXPECT_TRUE(CacheFiles().empty());
    // Removing the file lets the next case and later tests record normally.
    std::filesystem::remove(stall);
  }
}

TEST_F(VoiceRecorderTest, AClipForOneselfOrWithoutANameIsKeptButNotSent) {
  struct Case {
    std::u16string conversation;
    bool named;
  } cases[] = {{Int64ToWString(kOwner), true}, {u"42", false}};
  size_t files = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.conversation));
    delegate_.named = c.named;
    auto recorder = MakeRecorder(c.conversation);
    ASSERT_NO_FATAL_FAILURE(Hold(recorder.get(), 1500));
    EXPECT_TRUE(delegate_.sent.empty());
    EXPECT_TRUE(delegate_.messages.empty());
    // Each kept clip leaves its AMR and its WAV, so the count grows by two per case.
    files += 2;
    EXPECT_EQ(files, CacheFiles().size());
  }
}

TEST_F(VoiceRecorderTest, APressWhileAClipIsFinishedDoesNothing) {
  auto recorder = MakeRecorder(u"42");
  recorder->StartRecording();
  loop_.PostDelayedTask(FROM_HERE, new QuitTask, 1500);
  loop_.Run();
  recorder->StopRecording();
  // The release started the finish thread, and -1 is the first processing dot.
  EXPECT_TRUE(VoiceRecorder::IsFinishing());
  EXPECT_EQ(-1, recorder->overlay_counter());
  // Both calls do nothing: the tick is still running and g_finishing is set, so the counter stays
  // at -1.
  recorder->StartRecording();
  recorder->StopRecording();
  EXPECT_EQ(-1, recorder->overlay_counter());
  ASSERT_TRUE(msg_testing::RunLoopUntil(&loop_, [&] { return !recorder->IsBusy(); }));
  EXPECT_FALSE(VoiceRecorder::IsFinishing());
  EXPECT_EQ(1u, delegate_.sent.size());
  // Only the first clip's two files exist, which shows the ignored press recorded nothing.
  EXPECT_EQ(2u, CacheFiles().size());
}

}  // namespace
