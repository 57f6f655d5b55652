// VoicePlayback: the conversation screen's one "playing" mark for voice
// bubbles. Tapping an idle voice bubble plays its clip and starts a wait
// thread that lasts the clip's length; while it waits the bubble shows its
// playing image, and when it ends (length elapsed, a stop tap, any command
// of the screen, or the screen going away) the bubble shows idle again.
// The sound itself is the bubble's; only a stop tap stops it.
//
// One wait at a time: a tap on another voice bubble while one waits plays
// that clip but does not mark it. The bubble being marked may be recycled
// or deleted meanwhile; it then drops the mark itself.
//
// UI thread only (with a TYPE_UI message loop, which watches the wait
// thread's end); the wait thread only waits.
#ifndef WUZO_SCREENS_MSG_VOICE_PLAYBACK_H_
#define WUZO_SCREENS_MSG_VOICE_PLAYBACK_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win_types.h"

class ChatBubbleView;
class PlaybackWaitThread;

class VoicePlayback {
 public:
  VoicePlayback();
  // Ends a running wait (its bubble shows idle) and joins its thread.
  ~VoicePlayback();
  VoicePlayback(const VoicePlayback&) = delete;
  VoicePlayback& operator=(const VoicePlayback&) = delete;

  // Marks `bubble` playing for `length_ms`. Nothing happens for a length of
  // 0 or while a wait runs; "start thread fail" is logged when the thread
  // does not start (the bubble is then left idle).
  void StartWait(int32_t length_ms, ChatBubbleView* bubble, const std::u16string& message_id);
  // A stop tap on `bubble`: ends the wait when `bubble` is the one marked.
  void StopWait(ChatBubbleView* bubble);
  // Ends a running wait at once; the sound plays on. Called ahead of every
  // command of the screen.
  void EndWait();

  bool IsWaiting() const { return thread_ != nullptr; }
  const std::u16string& playing_id() const { return playing_id_; }
  ChatBubbleView* playing_bubble() const { return playing_bubble_; }

  // A bubble refilled with the message being played takes over the mark.
  void AdoptBubble(ChatBubbleView* bubble);
  // `bubble` is going away or shows another message now.
  void ForgetBubble(ChatBubbleView* bubble);

 private:
  static void OnWaitEnded(HANDLE thread, void* param);
  void FinishWait();

  std::unique_ptr<PlaybackWaitThread> thread_;
  std::u16string playing_id_;
  ChatBubbleView* playing_bubble_ = nullptr;
};

#endif  // WUZO_SCREENS_MSG_VOICE_PLAYBACK_H_
