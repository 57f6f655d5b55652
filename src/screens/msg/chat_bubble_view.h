// ChatBubbleView: one row of the conversation screen's list. The owner's
// messages sit on the right, the peer's on the left, each with an avatar, a
// bubble stretched from nine theme images around the content (styled text,
// a namecard mark, a picture thumbnail or a voice button with its length),
// an optional time line above, and for the owner's messages a coloured
// delivery-state label left of the bubble. Taps open the picture, play or
// stop the voice clip, or offer to resend a failed message.
//
// The screen keeps spare bubbles in its item view pool and fills one for
// each visible row (SetMessage). UI thread only.
#ifndef WUZO_SCREENS_MSG_CHAT_BUBBLE_VIEW_H_
#define WUZO_SCREENS_MSG_CHAT_BUBBLE_VIEW_H_

#include <cstdint>
#include <string>

#include "app/gfx/font.h"
#include "base/gfx/rect.h"
#include "base/scoped_refptr.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/drag_tracking_view.h"
#include "layout/styled_text.h"
#include "msg/chat_message.h"
#include "utils/sound_player.h"

class VoicePlayback;

// What a bubble needs of the screen that lists it.
class ChatBubbleHost {
 public:
  // The screen's playback mark, shared by all its bubbles.
  virtual VoicePlayback* GetVoicePlayback() = 0;
  // Asks whether a failed message is to be sent again ("重发?", OK/Cancel).
  virtual bool ConfirmResend() = 0;
  // Sends `message` again under its own id, conversation, content, type and
  // file; by default through the messaging pump.
  virtual void ResendMessage(const ChatMessage& message);

 protected:
  virtual ~ChatBubbleHost() = default;
};

class ChatBubbleView : public layout::DragTrackingView {
 public:
  enum PlayState { kIdle = 0, kPlaying = 2 };

  ChatBubbleView();
  ~ChatBubbleView() override;

  // Fills the row: a copy of `message`, its time line (empty: none) and
  // the screen (not owned) whose playback mark and sends it uses. Loads the
  // avatar, the bubble images, the picture or the voice clip's length.
  void SetMessage(const ChatMessage& message, const std::u16string& time_text,
                  ChatBubbleHost* host);

  // The time line of a row: "%d-%02d-%02d %02d:%02d" in local time.
  static std::u16string FormatTimeText(int64_t time_send);
  // Whether a row shows its time below a row sent at `previous`: 6 whole
  // minutes or more apart, either way.
  static bool NeedsTimeText(int64_t time_send, int64_t previous);
  // The owner's state label and its colour; empty for a state without one.
  static std::u16string StateLabel(int32_t state, SkColor* color);

  const ChatMessage& message() const { return message_; }
  // From the peer (left) or the owner (right).
  bool IsFromPeer() const;
  int play_state() const { return play_state_; }
  int32_t voice_length_ms() const { return voice_length_ms_; }
  // Where the picture or voice button was last painted; empty before.
  const gfx::Rect& content_rect() const { return content_rect_; }
  // Where the owner's avatar (or the resend mark) was last painted.
  const gfx::Rect& avatar_rect() const { return avatar_rect_; }

  // Set by the playback mark.
  void SetPlaying(VoicePlayback* playback);
  void SetIdle();

  // View:
  int GetHeightForWidth(int width) override;
  void Paint(gfx::Canvas* canvas) override;
  // DragTrackingView:
  void OnClick(const views::MouseEvent& event) override;

 private:
  enum Piece {
    kTopLeft, kTop, kTopRight, kLeft, kCenter, kRight, kBottomLeft, kBottom, kBottomRight,
    kPieceCount
  };

  void LoadBubbleImages(const char* base);
  // A message with nothing to show: no content, not a namecard, no file.
  bool IsBlank() const;
  // The content's size for a bubble row `width` wide.
  gfx::Size ContentSize(int width);
  // Paints the bubble with its content whose top-left is at (x, y).
  void PaintBubble(gfx::Canvas* canvas, int bubble_x, int top, const gfx::Size& content);
  void PaintContent(gfx::Canvas* canvas, int x, int y, const gfx::Size& content);
  void PaintVoice(gfx::Canvas* canvas, int top, bool peer, int* label_anchor);

  ChatMessage message_;
  scoped_refptr<layout::StyledText> styled_content_;
  SkBitmap picture_;
  std::u16string time_text_;
  SkBitmap avatar_;
  SkBitmap avatar_frame_;
  bool frame_ = false;
  int play_state_ = kIdle;
  int32_t voice_length_ms_ = 0;
  gfx::Rect content_rect_;
  gfx::Rect avatar_rect_;
  utils::SoundPlayer sound_player_;
  SkBitmap pieces_[kPieceCount];
  gfx::Font content_font_;
  gfx::Font small_font_;
  ChatBubbleHost* host_ = nullptr;
  // The mark that shows this bubble playing; null when idle.
  VoicePlayback* playback_ = nullptr;
};

#endif  // WUZO_SCREENS_MSG_CHAT_BUBBLE_VIEW_H_
