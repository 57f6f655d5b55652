/*
 * Lays out, paints and handles taps for one row of a chat list. `SetMessage` resets and reloads
 * everything a row shows, and `GetHeightForWidth` and `Paint` both measure the content through
 * `ContentSize`. `Paint` records `content_rect_` (picture or voice button) and, for owner rows,
 * `avatar_rect_`, which `OnClick` hit-tests, so taps act on the last painted layout. Playing state
 * changes only through `SetPlaying` and `SetIdle`, called from the host's shared `VoicePlayback`,
 * which tracks the playing message by id so a recycled bubble can drop or regain that state.
 */
#include "screens/msg/chat_bubble_view.h"

#include <algorithm>
#include <cstdlib>

#include "app/gfx/canvas.h"
#include "base/string_number_conversions.h"
#include "base/string_printf.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "client/profile.h"
#include "contact/my_namecard.h"
#include "contact/wuzo_user_manager.h"
#include "layout/load_bitmap.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "layout/text_patterns.h"
#include "layout/themed_image.h"
#include "msg/media/amr_wav.h"
#include "msg/msg_pump.h"
#include "screens/msg/image_list_view.h"
#include "screens/msg/voice_playback.h"
#include "platform/storage/file_name_mapping.h"
#include "views/focus/focus_manager.h"
#include "views/screen_metrics.h"

namespace {

constexpr SkColor kTimeColor = 0xFF9C9D9D;
constexpr SkColor kVoiceLengthColor = 0xFF888888;
constexpr SkColor kNamecardColor = 0xFF000000;
constexpr char16_t kNamecardText[] = u"[名片]";
// The longest clip a voice bubble claims, in seconds.
constexpr int kMaxVoiceSeconds = 60;

// Converts a design size to pixels for the current screen.
int S(int size) { return views::ScaleForScreen(size); }

gfx::Font FontOfSize(int pixels) {
  return gfx::Font::CreateFont(gfx::Font().GetFontName(), S(pixels));
}

// Every draw in this file is guarded by this check, so a missing theme image is simply skipped and
// counts as 0 wide.
bool HasPixels(const SkBitmap& bitmap) {
  return !bitmap.empty() && bitmap.width() > 0 && bitmap.height() > 0;
}

}  // namespace

void ChatBubbleHost::ResendMessage(const ChatMessage& message) {
  // Passes the message's own id, so the resend reuses the original id.
  MsgPump::GetInstance()->SendMessage(message.conversation_id, message.content,
                                      message.file_type, message.file_path, message.id);
}

ChatBubbleView::ChatBubbleView()
    : content_font_(FontOfSize(12)), small_font_(FontOfSize(10)) {
  delayed_highlight_ = true;
}

ChatBubbleView::~ChatBubbleView() {
  // Clears the playback mark's pointer to this bubble; `playback_` is non-null only while this
  // bubble shows the playing clip.
  if (playback_) playback_->ForgetBubble(this);
}

// static
std::u16string ChatBubbleView::FormatTimeText(int64_t time_send) {
  base::Time::Exploded at = {};
  // Exploded in local time; month and day come out 1-based, and minutes are zero-padded.
  base::Time::FromInternalValue(time_send).Explode(true, &at);
  return WideStringPrintf(u"%d-%02d-%02d %02d:%02d", at.year, at.month, at.day_of_month,
                                at.hour, at.minute);
}

// static
bool ChatBubbleView::NeedsTimeText(int64_t time_send, int64_t previous) {
  // Absolute difference truncated to whole minutes. Example: 5 min 59 s apart gives 5, so no time
  // line; 6 min gives 6, so a line is shown.
  const int64_t apart_us = time_send > previous ? time_send - previous : previous - time_send;
  return apart_us / (60 * 1000000LL) >= 6;
}

// static
std::u16string ChatBubbleView::StateLabel(int32_t state, SkColor* color) {
  switch (state) {
    case CHAT_STATE_SENT:
      *color = 0xFF56B60A;
      return u"已发送";
    case CHAT_STATE_SENDING:
      *color = 0xFF1D8AC7;
      return u"发送中";
    case CHAT_STATE_FAILED:
    // Refused messages show the same red failure label as failed ones.
    case CHAT_STATE_REFUSED:
      *color = 0xFFDF5C5A;
      return u"发送失败";
    case CHAT_STATE_READ:
      *color = 0xFFE19910;
      return u"已读";
    default:
      // Received and other states get no label, and `*color` is left as it was.
      return std::u16string();
  }
}

bool ChatBubbleView::IsFromPeer() const {
  // The conversation id is the peer's uid, so a row comes from the peer exactly when its sender
  // matches that id.
  return message_.conversation_id == Int64ToWString(message_.sender_id);
}

void ChatBubbleView::SetMessage(const ChatMessage& message, const std::u16string& time_text,
                                ChatBubbleHost* host) {
  // Cleared so a recycled bubble does not keep the previous message's tap area; it is set again on
  // the next paint.
  content_rect_ = gfx::Rect();
  message_ = message;
  time_text_ = time_text;
  host_ = host;
  // A recycled bubble that showed the clip being played shows another
  // message now: it is not the playing one any more.
  if (playback_ && playback_->playing_id() != message_.id) {
    playback_->ForgetBubble(this);
    SetIdle();
  }
  avatar_frame_ = SkBitmap();
  // The grey frame is always loaded; `frame_` decides whether it is drawn.
  layout::GetThemedImage("head_avatar_gray", &avatar_frame_);
  avatar_ = SkBitmap();
  frame_ = false;
  if (IsFromPeer()) {
    LoadBubbleImages("chat_btn_yellow");
    WuzoUser user;
    if (WuzoUserManager().GetUser(message_.sender_id, &user)) avatar_ = user.avatar;
    frame_ = true;
  } else {
    LoadBubbleImages("chat_btn_white");
    if (IsFailedState(message_.state)) {
      // A failed owner message shows the "chat_bubble" resend mark where the avatar goes, with no
      // frame. `OnClick` resends on a tap there.
      layout::GetThemedImage("chat_bubble", &avatar_);
    } else {
      ContactWithData card;
      contact::MyNamecard().GetCard(&card, false);
      avatar_ = card.avatar_;
      frame_ = true;
    }
  }
  // With no usable avatar, the profile's default avatar is used without a frame. If there is no
  // default either, no avatar is drawn.
  if (!HasPixels(avatar_)) {
    if (SkBitmap* fallback = Profile::GetInstance()->GetDefaultAvatar()) avatar_ = *fallback;
    frame_ = false;
  }

  // Styled text exists only for non-empty content and takes priority over the file type in both
  // `ContentSize` and `PaintContent`.
  styled_content_ = nullptr;
  if (!message_.content.empty()) {
    styled_content_ = new layout::StyledText;
    layout::ChatPatternSet()->Parse(message_.content, styled_content_.get());
  }
  picture_ = SkBitmap();
  voice_length_ms_ = 0;
  if (message_.file_type == CHAT_FILE_VOICE) {
    std::string native;
    // The clip's length is read from `file_path` plus ".wav"; it stays 0 if the path has no native
    // mapping.
    if (platform::NativePath((message_.file_path + u".wav").c_str(), &native))
      voice_length_ms_ = GetWavDurationMs(native);
  } else if (message_.file_type == CHAT_FILE_PICTURE && !message_.file_path.empty()) {
    layout::LoadBitmapFromFile(message_.file_path, &picture_);
  }

  if (host_) {
    VoicePlayback* playback = host_->GetVoicePlayback();
    // A bubble filled with the message now playing takes the mark back, so a playing clip scrolled
    // away and back shows as playing again. An empty playing id matches nothing.
    if (playback && !playback->playing_id().empty() && playback->playing_id() == message_.id)
      playback->AdoptBubble(this);
  }
}

void ChatBubbleView::SetPlaying(VoicePlayback* playback) {
  playback_ = playback;
  play_state_ = kPlaying;
  SchedulePaint();
}

void ChatBubbleView::SetIdle() {
  playback_ = nullptr;
  play_state_ = kIdle;
  SchedulePaint();
}

void ChatBubbleView::LoadBubbleImages(const char* base) {
  static const char* const kSuffixes[kPieceCount] = {
      "_top_left", "_top", "_top_right", "_left", "_center",
      "_right", "_bottom_left", "_bottom", "_bottom_right"};
  // Each piece is reset first, so an image missing from the theme leaves an empty bitmap rather
  // than the previous style's piece.
  for (int i = 0; i < kPieceCount; ++i) {
    pieces_[i] = SkBitmap();
    layout::GetThemedImage(std::string(base) + kSuffixes[i], &pieces_[i]);
  }
}

bool ChatBubbleView::IsBlank() const {
  // Blank rows are zero-high and paint nothing.
  return message_.content.empty() && message_.file_type != CHAT_FILE_NAMECARD &&
         message_.file_path.empty();
}

gfx::Size ChatBubbleView::ContentSize(int width) {
  if (styled_content_) {
    // The text is measured with half the row width as its starting width, and the measured width
    // and height are read back.
    int text_width = width / 2;
    int text_height = 0;
    styled_content_->CalculateSize(content_font_, &text_width, &text_height);
    return gfx::Size(text_width, text_height);
  }
  if (message_.file_type == CHAT_FILE_NAMECARD) {
    int text_width = 0;
    int text_height = 0;
    gfx::Canvas::SizeStringInt(kNamecardText, content_font_, &text_width, &text_height, 0);
    return gfx::Size(text_width, text_height);
  }
  // Pictures always take a fixed S(50) square; voice and other rows measure 0x0.
  if (message_.file_type == CHAT_FILE_PICTURE) return gfx::Size(S(50), S(50));
  return gfx::Size();
}

// Height = S(14) + optional time line (S(3) + small font) + body. A voice row's body is a fixed
// S(35) with no bubble pieces. Other bodies add the top and bottom piece heights plus any content
// height beyond S(20), which the pieces absorb. Example: a picture of S(50) adds S(30) between the
// pieces.
int ChatBubbleView::GetHeightForWidth(int width) {
  if (IsBlank()) return 0;
  int height = S(14);
  if (!time_text_.empty()) height += S(3) + small_font_.GetHeight();
  if (message_.file_type == CHAT_FILE_VOICE && message_.content.empty()) return height + S(35);
  if (message_.file_type == CHAT_FILE_NAMECARD && message_.content.empty()) {
    height += content_font_.GetHeight();
  } else {
    const int content_height = ContentSize(width).height();
    if (content_height > S(20)) height += content_height - S(20);
  }
  return height + pieces_[kTop].height() + pieces_[kBottom].height();
}

void ChatBubbleView::Paint(gfx::Canvas* canvas) {
  if (IsBlank()) return;
  int top = S(3);
  if (!time_text_.empty()) {
    int text_width = 0;
    int text_height = 0;
    gfx::Canvas::SizeStringInt(time_text_, small_font_, &text_width, &text_height, 0);
    canvas->DrawStringInt(time_text_, small_font_, kTimeColor, (width() - text_width) / 2, S(3),
                          text_width, text_height);
    // The bubble and avatar start S(3) below the time line.
    top = S(3) + text_height + S(3);
  }
  const bool peer = IsFromPeer();
  const int avatar_side = S(35);
  // The avatar sits S(6) from the left for the peer, or with its right edge S(6) from the right
  // edge for the owner, S(35) square.
  const int avatar_x = peer ? S(6) : width() - S(41);
  if (HasPixels(avatar_))
    canvas->DrawBitmapRectToRect(avatar_, 0, 0, avatar_.width(), avatar_.height(), avatar_x, top,
                                 avatar_side, avatar_side, true);
  if (frame_ && HasPixels(avatar_frame_)) canvas->DrawBitmapInt(avatar_frame_, avatar_x, top);
  // Only owner rows record the avatar area, because only they can be failed and resent.
  if (!peer) avatar_rect_ = gfx::Rect(avatar_x, top, avatar_side, avatar_side);

  int label_anchor = 0;
  if (message_.file_type == CHAT_FILE_VOICE && message_.content.empty()) {
    PaintVoice(canvas, top, peer, &label_anchor);
  } else {
    const gfx::Size content = ContentSize(width());
    // Peer bubbles start S(51) from the left, just past the avatar. Owner bubbles are mirrored so
    // their right edge sits S(51) from the right, counting the content and both corner widths.
    const int bubble_x = peer ? S(51)
                              : width() - S(51) - content.width() - pieces_[kTopRight].width() -
                                    pieces_[kTopLeft].width();
    PaintBubble(canvas, bubble_x, top, content);
    label_anchor = bubble_x;
  }
  // Peer rows carry no state label; an owner row's label ends S(5) left of the bubble or voice
  // anchor.
  if (peer) return;
  SkColor color = 0;
  const std::u16string label = StateLabel(message_.state, &color);
  if (label.empty()) return;
  int label_width = 0;
  int label_height = 0;
  gfx::Canvas::SizeStringInt(label, small_font_, &label_width, &label_height, 0);
  canvas->DrawStringInt(label, small_font_, color, label_anchor - S(5) - label_width, top,
                        label_width, label_height);
}

void ChatBubbleView::PaintVoice(gfx::Canvas* canvas, int top, bool peer, int* label_anchor) {
  SkBitmap button;
  const char* name = peer ? (play_state_ == kPlaying ? "btn_record_you_play" : "btn_record_you_normal")
                          : (play_state_ == kPlaying ? "btn_record_me_play" : "btn_record_me_normal");
  layout::GetThemedImage(name, &button);
  const int button_x = peer ? S(51) : width() - S(51) - button.width();
  if (HasPixels(button)) canvas->DrawBitmapInt(button, button_x, top);
  // Shows whole seconds capped at `kMaxVoiceSeconds`. Example: 75000 ms gives 75, shown as 60";
  // 5000 ms shows 5".
  const int seconds = std::min(voice_length_ms_ / 1000, kMaxVoiceSeconds);
  const std::u16string length = WideStringPrintf(u"%d\"", seconds);
  int text_width = 0;
  int text_height = 0;
  gfx::Canvas::SizeStringInt(length, content_font_, &text_width, &text_height, 0);
  const int text_x = peer ? S(51) + S(70) : button_x + S(12);
  canvas->DrawStringInt(length, content_font_, kVoiceLengthColor, text_x,
                        top + (button.height() - text_height) / 2, text_width, text_height);
  // Only the first paint after `SetMessage` sets the tap area, which covers the button image.
  if (content_rect_.IsEmpty())
    content_rect_ = gfx::Rect(button_x, top, button.width(), button.height());
  *label_anchor = width() - S(51) - S(98);
}

// Nine-slice drawing: corners are drawn as they are, the top and bottom edges are tiled across the
// content width, and the middle row is stretched only when the content is taller than S(20).
void ChatBubbleView::PaintBubble(gfx::Canvas* canvas, int x, int top, const gfx::Size& content) {
  const int cw = content.width();
  const int left_w = pieces_[kTopLeft].width();
  auto draw = [canvas](const SkBitmap& image, int px, int py) {
    if (HasPixels(image)) canvas->DrawBitmapInt(image, px, py);
  };
  auto tile = [canvas](const SkBitmap& image, int px, int py, int w) {
    if (HasPixels(image) && w > 0) canvas->TileImageInt(image, px, py, w, image.height());
  };
  auto stretch = [canvas](const SkBitmap& image, int px, int py, int w, int h) {
    if (HasPixels(image) && w > 0 && h > 0)
      canvas->DrawBitmapRectToRect(image, 0, 0, image.width(), image.height(), px, py, w, h,
                                   false);
  };
  int y = top;
  draw(pieces_[kTopLeft], x, y);
  tile(pieces_[kTop], x + left_w, y, cw);
  draw(pieces_[kTopRight], x + left_w + cw, y);
  y += pieces_[kTop].height();
  if (content.height() > S(20)) {
    const int h = content.height() - S(20);
    stretch(pieces_[kLeft], x, y, pieces_[kLeft].width(), h);
    stretch(pieces_[kCenter], x + left_w, y, cw, h);
    stretch(pieces_[kRight], x + left_w + cw, y, pieces_[kRight].width(), h);
    y += h;
  }
  draw(pieces_[kBottomLeft], x, y);
  tile(pieces_[kBottom], x + left_w, y, cw);
  draw(pieces_[kBottomRight], x + left_w + cw, y);
  // The content starts S(20) above the bottom of the top piece, matching the S(20) that
  // `GetHeightForWidth` takes off. Example: S(50) content covers the top piece's last S(20) and
  // the S(30) middle row.
  PaintContent(canvas, x + left_w, top + pieces_[kTop].height() - S(20), content);
}

void ChatBubbleView::PaintContent(gfx::Canvas* canvas, int x, int y, const gfx::Size& content) {
  if (styled_content_) {
    styled_content_->Paint(canvas, content_font_, x, y, content.width());
    return;
  }
  if (message_.file_type == CHAT_FILE_NAMECARD) {
    canvas->DrawStringInt(kNamecardText, content_font_, kNamecardColor, x, y, content.width(),
                          content.height());
    return;
  }
  // Voice rows and rows with no file draw nothing here. A picture that failed to load shows the
  // "bar_del" image instead.
  if (message_.file_path.empty() || message_.file_type == CHAT_FILE_VOICE) return;
  if (HasPixels(picture_)) {
    canvas->DrawBitmapRectToRect(picture_, 0, 0, picture_.width(), picture_.height(), x, y, S(50),
                                 S(50), true);
  } else {
    SkBitmap missing;
    if (layout::GetThemedImage("bar_del", &missing) && HasPixels(missing))
      canvas->DrawBitmapInt(missing, x, y);
  }
  // Set even for a picture that failed to load, but `OnClick` also requires the picture's pixels
  // before opening the pager.
  if (content_rect_.IsEmpty()) content_rect_ = gfx::Rect(x, y, S(50), S(50));
}

void ChatBubbleView::OnClick(const views::MouseEvent& event) {
  const int px = event.x();
  const int py = event.y();
  // Checked first, so on a failed row a tap on the resend mark never reaches the picture or voice
  // handling. Focus is cleared before the confirmation is asked.
  if (IsFailedState(message_.state) && avatar_rect_.Contains(px, py)) {
    if (views::FocusManager* focus = GetFocusManager()) focus->ClearFocus();
    if (host_ && host_->ConfirmResend()) host_->ResendMessage(message_);
    return;
  }
  if (message_.file_type == CHAT_FILE_PICTURE && HasPixels(picture_) &&
      content_rect_.Contains(px, py)) {
    if (layout::NavigationView* navigation = layout::FindNavigationView(this))
    {
      auto* pager = new ImageListView(picture_);
      // If the stack refuses the pager, it is deleted here.
      if (!navigation->PushView(pager, true)) delete pager;
    }
    return;
  }
  if (message_.file_type == CHAT_FILE_VOICE && content_rect_.Contains(px, py)) {
    VoicePlayback* playback = host_ ? host_->GetVoicePlayback() : nullptr;
    // `OnClick` never sets `play_state_` itself; it changes only when the playback mark calls
    // `SetPlaying` or `SetIdle`. With no host, the clip plays but the bubble stays idle.
    if (play_state_ == kIdle) {
      sound_player_.Play(WideToUTF8(message_.file_path));
      if (playback) playback->StartWait(voice_length_ms_, this, message_.id);
    } else {
      if (playback) playback->StopWait(this);
      sound_player_.Stop();
    }
  }
}
