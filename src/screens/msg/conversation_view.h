// ConversationView: the chat screen of one conversation (one peer, or a list
// of recipients joined by ","). It lists the conversation's messages as
// bubbles, newest at the bottom, sends text, emoticons, pictures, namecards
// and voice clips through the messaging pump, deletes or reloads the
// conversation, pages back through older stored messages, and keeps its
// list current from the pump's notices and the UI pump's thread messages.
//
// It is not a page of its own: the page that embeds it (its Host) owns it
// as a child and forwards the commands of its operation menu through
// ButtonPressed. Registered with the messaging pump and the UI pump from
// construction to destruction. UI thread only.
#ifndef WUZO_SCREENS_MSG_CONVERSATION_VIEW_H_
#define WUZO_SCREENS_MSG_CONVERSATION_VIEW_H_

#include <cstdint>
#include <memory>
#include <string>

#include "base/message_pump_win.h"
#include "layout/drag_view_listener.h"
#include "layout/item_view_pool.h"
#include "layout/long_press_button.h"
#include "layout/m_list_item_provider.h"
#include "msg/chat_message.h"
#include "screens/msg/chat_bubble_view.h"
#include "screens/msg/voice_recorder.h"
#include "views/controls/button/button.h"
#include "views/controls/textfield/textfield.h"
#include "views/view.h"

class MsgManager;
class MsgPump;
class VoicePlayback;

// Posted to the UI thread when a conversation's stored messages changed as a
// whole (deleted, or reloaded from the service); the message list rebuilds
// its rows. Both parameters 0.
const UINT kMsgMessageListChanged = 0x807C;

namespace layout {
class MListView;
}

namespace views {
class Label;
}

class ConversationView : public views::View,
                         public views::ButtonListener,
                         public views::TextfieldController,
                         public layout::MListItemProvider,
                         public layout::DragViewListener,
                         public base::MessagePumpWin::Observer,
                         public MsgPumpObserver,
                         public layout::LongPressListener,
                         public ChatBubbleHost,
                         public VoiceRecorderDelegate {
 public:
  // What the screen asks of the page that embeds it.
  class Host {
   public:
    // Most commands end by hiding the page's operation menu.
    virtual void HideOperationMenu() = 0;

   protected:
    virtual ~Host() = default;
  };

  // Kept above the newest row when the list scrolls to its end, before
  // scaling.
  static constexpr int kBottomReserve = 90;

  // `messages` is copied, newest first (as MsgManager::GetMessages gives
  // it). `host` (not owned, may be null) must outlive the screen.
  // `several_recipients` only keeps "refresh" from asking the service.
  ConversationView(const std::u16string& conversation_id, const ChatMessageList& messages,
                   Host* host, bool several_recipients);
  ~ConversationView() override;

  ConversationView(const ConversationView&) = delete;
  ConversationView& operator=(const ConversationView&) = delete;

  // Sends the owner's namecard to the conversation (the host page's
  // send-card command).
  void SendMyCard();
  // Hides the emoticon panel and lays the screen out (the host opened its
  // operation menu).
  void HideEmoticonPanel();

  const std::u16string& conversation_id() const { return conversation_id_; }
  // The messages shown, newest first.
  const ChatMessageList& messages() const { return messages_; }
  // The time line of a row: always for the top row, else only when its
  // message lies 6 whole minutes or more from the row above it.
  // "%d-%02d-%02d %02d:%02d" in local time; "" for no line.
  static std::u16string TimeTextFor(const ChatMessage& message, const ChatMessage* above);

  // views::ButtonListener: the screen's own buttons and the host's
  // operation menu, told apart by their string ids.
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

  // views::TextfieldController: the soft keyboard takes the screen's bottom
  // while the input has the focus.
  void ContentsChanged(views::Textfield* sender, const std::u16string& new_contents) override;
  void OnFocusGained(views::Textfield* sender, HWND losing) override;
  void OnFocusLost(views::Textfield* sender, HWND gaining) override;

  // layout::MListItemProvider: row 0 is the oldest message listed.
  int GetCount() override;
  views::View* GetItemView(int index) override;
  void ReleaseItemView(views::View* view) override;

  // layout::DragViewListener: at rest at the top, the older page shows.
  void OnDragStarted() override {}
  void OnScrollStopped(int position) override;

  // base::MessagePumpWin::Observer: history fetched, media downloaded.
  void WillProcessMessage(const MSG& msg) override;
  void DidProcessMessage(const MSG& /*msg*/) override {}

  // MsgPumpObserver.
  void OnMessage(const ChatMessage& message) override;
  void OnReceipt(const RogerReceipt& receipt) override;
  void OnSendTimeout(const std::u16string& message_id) override;

  // layout::LongPressListener: hold to record a voice clip.
  void Pressed(layout::LongPressButton* button) override;
  void Released(layout::LongPressButton* button, bool canceled) override;

  // ChatBubbleHost: the screen's playback mark; "重发?" asked.
  VoicePlayback* GetVoicePlayback() override;
  bool ConfirmResend() override;

  // VoiceRecorderDelegate.
  bool CheckGuestName() override;
  void SendVoiceMessage(const std::u16string& amr_path) override;
  void ShowRecordingMessage(const std::u16string& text) override;

  // views::View: the children paint; the screen itself paints nothing.
  void Paint(gfx::Canvas* /*canvas*/) override {}
  void DidChangeBounds(const gfx::Rect& previous, const gfx::Rect& current) override;

  // The pump messages go through (a bubble's resend).
  MsgPump* pump() const { return pump_; }

 private:
  // True (after telling the user) when commands may not run for this
  // conversation: none, or the owner's own.
  bool RefuseConversation();
  // Asks a guest without a name for one; false abandons the send.
  bool PassGuestNameCheck();
  // Sends one message of the owner with a fresh id.
  void Send(const std::u16string& text, int32_t type, const std::u16string& file_path);
  // The host hides its menu; the screen lays out.
  void FinishCommand();
  void ShowBar(bool text_bar);
  void ReloadList();
  // Keeps the newest row in view when the rows overflow the screen.
  void ScrollToEnd();
  void LoadOlderPage();
  // The top-level window: the owner of the dialogs.
  HWND OwnerWindow() const;
  // A message box over the window (empty caption); IDOK or IDCANCEL.
  int Ask(const std::u16string& text, UINT type);
  bool IsFullScreen();
  // The commands; false where the command ends early (the host's menu
  // stays as it is).
  bool InsertEmoticon(const std::u16string& id);
  bool SendChosenPicture();
  bool Photograph();
  bool RefreshFromService();
  bool DeleteConversation();
  // The ChatMessage of list row `row` (0 the oldest), or null.
  const ChatMessage* MessageAtRow(int row) const;

  Host* host_;
  views::View* recording_ = nullptr;
  views::Label* recording_state_ = nullptr;
  views::Textfield* input_ = nullptr;
  layout::MListView* list_ = nullptr;
  views::View* emo_view_ = nullptr;
  views::View* textfield_background_ = nullptr;
  views::View* text_view_ = nullptr;
  views::View* audio_view_ = nullptr;
  layout::LongPressButton* record_audio_ = nullptr;

  std::u16string pending_picture_;
  // Declared before the pool: spare bubbles may hold the mark.
  std::unique_ptr<VoicePlayback> playback_;
  std::unique_ptr<VoiceRecorder> recorder_;
  layout::ItemViewPool pool_;
  MsgPump* pump_ = nullptr;
  std::unique_ptr<MsgManager> manager_;
  ChatMessageList messages_;
  const std::u16string conversation_id_;
  int64_t peer_uid_ = 0;
  // The bounds before the soft keyboard came up; empty while it is down.
  gfx::Rect saved_bounds_;
  const bool several_recipients_;
  // Registered with both pumps (the layout parsed).
  bool registered_ = false;
};

#endif  // WUZO_SCREENS_MSG_CONVERSATION_VIEW_H_
