/*
 * Runs one hold-to-talk recording with three timers and a finish thread. StartRecording shows the
 * overlay, starts a 1-second tick, a 50-second countdown and a 60-second limit, and begins a
 * VoiceRecording in the data folder's cache. StopRecording stops the two one-shot timers, moves
 * the counter into the processing range and finishes the recording on a thread whose end the UI
 * pump watches. HandleFinishedClip stops the tick, hides the overlay, clears the program-wide
 * flag, and then sends the clip or reports it and deletes it. The tick runs through processing, so
 * IsBusy stays true until the clip is handled.
 */
#include "screens/msg/voice_recorder.h"

#include <unistd.h>

#include "base/logging.h"
#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/string_printf.h"
#include "base/thread.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "layout/long_press_button.h"
#include "layout/themed_image.h"
#include "msg/media/amr_wav.h"
#include "msg/media/voice_recording.h"
#include "platform/storage/file_name_mapping.h"
#include "views/controls/label.h"
#include "views/view.h"

namespace {

// One clip is finished at a time in the whole program.
bool g_finishing = false;

// Removes the clip's AMR and WAV.
void DeleteClipFiles(const std::u16string& path) {
  std::string native;
  if (path.empty() || !platform::NativePath(path.c_str(), &native)) return;
  // The AMR is at the mapped path and its WAV at that path plus ".wav". Unlink results are not
  // checked.
  unlink(native.c_str());
  unlink((native + ".wav").c_str());
}

int32_t ClipLengthMs(const std::u16string& path) {
  std::string native;
  // The length comes from the WAV. An empty or unmappable path gives 0, which the caller treats as
  // a failed recording.
  if (path.empty() || !platform::NativePath((path + u".wav").c_str(), &native)) return 0;
  return GetWavDurationMs(native);
}

}  // namespace

// Finishes the recording off the UI thread: ends the capture, completes
// the WAV and encodes the AMR.
class RecordingFinishThread : public base::Thread {
 public:
  explicit RecordingFinishThread(VoiceRecording* recording) : recording_(recording) {}
  ~RecordingFinishThread() override { Join(); }

 protected:
  void ThreadMain() override {
    if (recording_) recording_->Finish();
  }

 private:
  VoiceRecording* const recording_;
};

VoiceRecorder::VoiceRecorder(const std::u16string& conversation_id,
                             VoiceRecorderDelegate* delegate)
    : conversation_id_(conversation_id), delegate_(delegate) {}

VoiceRecorder::~VoiceRecorder() {
  tick_.Stop();
  countdown_.Stop();
  limit_.Stop();
  if (finish_thread_) {
    base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(
        finish_thread_->thread_handle());
    finish_thread_.reset();
    // No callback will clear it now; later screens must still record.
    g_finishing = false;
  }
}

void VoiceRecorder::Attach(views::View* screen, layout::LongPressButton* record_button,
                           views::View* overlay, views::Label* state_label) {
  screen_ = screen;
  record_button_ = record_button;
  overlay_ = overlay;
  state_label_ = state_label;
}

// static
bool VoiceRecorder::IsFinishing() { return g_finishing; }

// static
std::u16string VoiceRecorder::OverlayText(int counter, int* next) {
  static const char16_t* const kRecording[] = {u"正在录音   ", u"正在录音.  ", u"正在录音.. ",
                                               u"正在录音..."};
  static const char16_t* const kProcessing[] = {u"正在处理   ", u"正在处理.  ", u"正在处理.. ",
                                                u"正在处理..."};
  // Counters 0 to 3 cycle through the recording dots, and 3 wraps back to 0.
  if (counter >= 0 && counter <= 3) {
    *next = (counter + 1) % 4;
    return kRecording[counter];
  }
  if (counter >= -4 && counter <= -1) {
    *next = counter == -4 ? -1 : counter - 1;
    return kProcessing[-counter - 1];
  }
  *next = (counter + 1) % 60;
  return WideStringPrintf(u"录音剩余%d秒", 59 - counter);
}

void VoiceRecorder::SetButtonIcon(const char* name) {
  SkBitmap icon;
  if (record_button_ && layout::GetThemedImage(name, &icon)) {
    record_button_->SetIcon(icon);
    record_button_->SchedulePaint();
  }
}

void VoiceRecorder::Relayout() {
  if (!screen_) return;
  screen_->Layout();
  screen_->SchedulePaint();
}

void VoiceRecorder::StartRecording() {
  // While the tick runs, a press is already under way, either still recording or finishing.
  if (tick_.IsRunning()) return;
  SetButtonIcon("record_btn_click");
  if (overlay_) overlay_->SetVisible(true);
  counter_ = 0;
  if (state_label_) state_label_->SetText(u"正在录音   ");
  Relayout();
  // The first tick, one second in, shows counter 0 again, so the undotted text stays up for two
  // seconds.
  tick_.Start(base::TimeDelta::FromMilliseconds(kTickMs), this, &VoiceRecorder::OnTick);
  // At 50 seconds the counter jumps to 50, and from then on the ticks show the seconds left,
  // starting at 9.
  countdown_.Start(base::TimeDelta::FromMilliseconds(kCountdownMs), this,
                   &VoiceRecorder::OnCountdown);
  // At 60 seconds the recording stops just as if the button had been released.
  limit_.Start(base::TimeDelta::FromMilliseconds(kLimitMs), this, &VoiceRecorder::OnLimit);
  recording_ = std::make_unique<VoiceRecording>();
  recording_->Start(Profile::GetInstance()->GetDataDir().Append(u"cache"));
}

void VoiceRecorder::StopRecording() {
  // g_finishing is shared by every recorder, so a release is ignored while any clip is being
  // finished. A release with no running tick, meaning no press, is ignored as well.
  if (g_finishing || !tick_.IsRunning()) return;
  g_finishing = true;
  SetButtonIcon("record_btn_normal");
  Relayout();
  countdown_.Stop();
  limit_.Stop();
  // Setting -1 switches the tick, which is still running, onto the processing dots.
  counter_ = -1;
  // The thread is handed the raw recording; recording_ keeps owning it until HandleFinishedClip.
  finish_thread_ = std::make_unique<RecordingFinishThread>(recording_.get());
  if (!finish_thread_->Start()) {
    LOG(ERROR) << "start thread fail";
    finish_thread_.reset();
    return;
  }
  base::MessageLoopForUI::current()->pump_ui()->WatchObject(
      finish_thread_->thread_handle(), &VoiceRecorder::OnFinishEnded, this);
}

void VoiceRecorder::OnTick() {
  // The current counter is passed by value and the next value is written back into counter_
  // itself.
  const std::u16string text = OverlayText(counter_, &counter_);
  if (state_label_) state_label_->SetText(text);
  Relayout();
}

// This replaces whatever dot the counter was on, so the next tick shows 9 seconds left.
void VoiceRecorder::OnCountdown() { counter_ = 50; }

void VoiceRecorder::OnLimit() { StopRecording(); }

// static
void VoiceRecorder::OnFinishEnded(HANDLE thread, void* param) {
  base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(thread);
  static_cast<VoiceRecorder*>(param)->HandleFinishedClip();
}

void VoiceRecorder::HandleFinishedClip() {
  // The watch fired because the thread ended, so the join inside the reset returns at once.
  finish_thread_.reset();
  tick_.Stop();
  if (overlay_) overlay_->SetVisible(false);
  Relayout();
  g_finishing = false;
  // The recording is done with; what is left of it is its two files.
  const std::u16string path = recording_ ? recording_->path() : std::u16string();
  recording_.reset();

  // If the name check is declined, or the conversation is the user's own id, the clip's files stay
  // in the cache, unsent and unreported.
  if (!delegate_->CheckGuestName()) return;
  if (conversation_id_ == Int64ToWString(LoginService::GetInstance()->user_id())) return;
  const int32_t length_ms = ClipLengthMs(path);
  if (length_ms == 0) {
    delegate_->ShowRecordingMessage(u"录音失败");
    DeleteClipFiles(path);
  } else if (length_ms < kShortestClipMs) {
    delegate_->ShowRecordingMessage(u"录音时间太短");
    DeleteClipFiles(path);
  } else {
    delegate_->SendVoiceMessage(path);
  }
}
