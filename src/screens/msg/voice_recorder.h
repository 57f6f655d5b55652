// VoiceRecorder: hold-to-talk on the conversation screen. A press of the
// record button starts a recording behind the "recording" overlay, whose
// label ticks every second ("正在录音" with dots, from second 50 the seconds
// left); releasing it, or reaching 60 seconds, finishes the clip on a
// thread of its own ("正在处理" with dots) and then sends it as a voice
// message: a clip of length 0 reports "录音失败", one under a second
// "录音时间太短", both then deleting the recorded files.
//
// The screen owns one recorder and forwards its long-press listener's
// press and release. Only one clip is finished at a time in the whole
// program: a press while any clip is being finished does nothing.
//
// UI thread only (with a TYPE_UI message loop); the capture's callback and
// the finish thread touch only the VoiceRecording.
#ifndef WUZO_SCREENS_MSG_VOICE_RECORDER_H_
#define WUZO_SCREENS_MSG_VOICE_RECORDER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "base/timer.h"
#include "platform/win_types.h"

class RecordingFinishThread;
class VoiceRecording;

namespace layout {
class LongPressButton;
}
namespace views {
class Label;
class View;
}

// What the recorder needs of the conversation screen.
class VoiceRecorderDelegate {
 public:
  // The screen's guest-name check ahead of a send; false abandons it.
  virtual bool CheckGuestName() = 0;
  // Sends the AMR clip at `amr_path` (its ".wav" beside it) as a voice
  // message of the screen's conversation under a new message id.
  virtual void SendVoiceMessage(const std::u16string& amr_path) = 0;
  // Tells the user why nothing was sent (an OK message box).
  virtual void ShowRecordingMessage(const std::u16string& text) = 0;

 protected:
  virtual ~VoiceRecorderDelegate() = default;
};

class VoiceRecorder {
 public:
  static constexpr int64_t kTickMs = 1000;
  static constexpr int64_t kCountdownMs = 50000;
  static constexpr int64_t kLimitMs = 60000;
  // Shortest clip that is sent.
  static constexpr int32_t kShortestClipMs = 1000;

  // `conversation_id` is the screen's; `delegate` (not owned) outlives the
  // recorder.
  VoiceRecorder(const std::u16string& conversation_id, VoiceRecorderDelegate* delegate);
  // Stops the timers and waits for a finish thread that still runs.
  ~VoiceRecorder();
  VoiceRecorder(const VoiceRecorder&) = delete;
  VoiceRecorder& operator=(const VoiceRecorder&) = delete;

  // The screen's views the recorder changes (not owned; any may be null):
  // the screen is laid out after each change.
  void Attach(views::View* screen, layout::LongPressButton* record_button,
              views::View* overlay, views::Label* state_label);

  // The record button went down: starts a recording unless one is under way.
  void StartRecording();
  // The record button came up (or the limit came): finishes the recording.
  void StopRecording();

  // The overlay's text for `counter`; `*next` is the counter after it.
  static std::u16string OverlayText(int counter, int* next);
  // True from a press until the finished clip was handled.
  bool IsBusy() const { return tick_.IsRunning(); }
  int overlay_counter() const { return counter_; }
  // Whether some recorder of the program is finishing a clip.
  static bool IsFinishing();

 private:
  void OnTick();
  void OnCountdown();
  void OnLimit();
  static void OnFinishEnded(HANDLE thread, void* param);
  void HandleFinishedClip();
  void SetButtonIcon(const char* name);
  void Relayout();

  const std::u16string conversation_id_;
  VoiceRecorderDelegate* const delegate_;
  views::View* screen_ = nullptr;
  layout::LongPressButton* record_button_ = nullptr;
  views::View* overlay_ = nullptr;
  views::Label* state_label_ = nullptr;

  base::RepeatingTimer<VoiceRecorder> tick_;
  base::OneShotTimer<VoiceRecorder> countdown_;
  base::OneShotTimer<VoiceRecorder> limit_;
  int counter_ = 0;
  std::unique_ptr<VoiceRecording> recording_;
  std::unique_ptr<RecordingFinishThread> finish_thread_;
};

#endif  // WUZO_SCREENS_MSG_VOICE_RECORDER_H_
