/*
 * Keeps the playing mark in step with a wait thread. StartWait marks the bubble and starts a
 * thread that blocks on a manual-reset event for the clip's length. The UI pump watches the thread
 * handle and calls OnWaitEnded when the thread exits, either because the time ran out or because
 * Wake set the event. FinishWait then destroys the thread, idles the marked bubble and clears the
 * id. AdoptBubble and ForgetBubble only move or drop the mark; the wait runs on unchanged.
 */
#include "screens/msg/voice_playback.h"

#include "base/logging.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "screens/msg/chat_bubble_view.h"
#include "platform/kernel/event.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/wait.h"

// Waits for the clip's length or its event, whichever comes first.
class PlaybackWaitThread : public base::Thread {
 public:
  explicit PlaybackWaitThread(int32_t length_ms)
      : length_ms_(length_ms), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  // Waking before the join means destruction does not sit out the rest of the clip's length.
  ~PlaybackWaitThread() override {
    Wake();
    Join();
    if (event_) CloseHandle(event_);
  }

  void Wake() {
    if (event_) SetEvent(event_);
  }

 protected:
  void ThreadMain() override {
    if (event_) WaitForSingleObject(event_, static_cast<DWORD>(length_ms_));
  }

 private:
  const int32_t length_ms_;
  const HANDLE event_;
};

VoicePlayback::VoicePlayback() = default;

VoicePlayback::~VoicePlayback() {
  if (thread_) {
    // The watch is removed first, so the thread's end is not delivered to this object while it is
    // being destroyed.
    base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(thread_->thread_handle());
    FinishWait();
  }
}

void VoicePlayback::StartWait(int32_t length_ms, ChatBubbleView* bubble,
                              const std::u16string& message_id) {
  if (length_ms <= 0 || thread_) return;
  playing_bubble_ = bubble;
  playing_id_ = message_id;
  bubble->SetPlaying(this);
  thread_ = std::make_unique<PlaybackWaitThread>(length_ms);
  LOG(INFO) << "start read thread";
  if (!thread_->Start()) {
    LOG(ERROR) << "start thread fail";
    // This drops the thread that never started and sets the bubble that was just marked back to
    // idle.
    FinishWait();
    return;
  }
  base::MessageLoopForUI::current()->pump_ui()->WatchObject(thread_->thread_handle(),
                                                            &VoicePlayback::OnWaitEnded, this);
}

void VoicePlayback::StopWait(ChatBubbleView* bubble) {
  // A stop tap from any other bubble is ignored. Once the thread exits, OnWaitEnded finishes the
  // wait on the UI loop.
  if (thread_ && bubble == playing_bubble_) thread_->Wake();
}

void VoicePlayback::EndWait() {
  if (thread_) thread_->Wake();
}

void VoicePlayback::AdoptBubble(ChatBubbleView* bubble) {
  if (playing_bubble_ == bubble) return;
  if (playing_bubble_) playing_bubble_->SetIdle();
  playing_bubble_ = bubble;
  bubble->SetPlaying(this);
}

void VoicePlayback::ForgetBubble(ChatBubbleView* bubble) {
  if (playing_bubble_ == bubble) playing_bubble_ = nullptr;
}

// static
void VoicePlayback::OnWaitEnded(HANDLE thread, void* param) {
  base::MessageLoopForUI::current()->pump_ui()->StopWatchingObject(thread);
  // `param` is the VoicePlayback that registered the watch in StartWait.
  static_cast<VoicePlayback*>(param)->FinishWait();
}

void VoicePlayback::FinishWait() {
  // Destroying the thread wakes it and joins it. When the call comes from OnWaitEnded, the thread
  // has already exited.
  thread_.reset();
  if (playing_bubble_) playing_bubble_->SetIdle();
  playing_bubble_ = nullptr;
  playing_id_.clear();
}
