// MessageView: the message tab of the main page. One row per conversation
// (its peer's avatar, title, time and a one-line preview of the last
// message), always headed by the service assistant's row. It loads the rows
// from the chat store after login, starts the messaging pump and the history
// fetch, marks conversations with unseen messages, plays the message sound
// and vibrates when another user's message arrives, sends read receipts for
// the conversation open on top of it, and opens a conversation on a tap.
//
// Made by the main page and kept for the life of the main window;
// registered with the messaging pump and the UI pump while it lives (when
// its layout parsed). UI thread only.
#ifndef WUZO_SCREENS_MSG_MESSAGE_VIEW_H_
#define WUZO_SCREENS_MSG_MESSAGE_VIEW_H_

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/message_pump_win.h"
#include "layout/drag_tracking_view.h"
#include "layout/drag_view_listener.h"
#include "layout/item_view_pool.h"
#include "layout/m_list_item_provider.h"
#include "msg/chat_message.h"
#include "tweet/select_contacts_listener.h"
#include "views/controls/button/button.h"

class MsgManager;
class MsgPump;

namespace contact {
class UserPortalView;
}
namespace layout {
class MListView;
}

// One row of the message list.
struct ConversationRow {
  ChatMessage last_message;
  std::u16string title;
  // One uid in decimal, or several joined by ",".
  std::u16string conversation_id;
};

class MessageView : public layout::DragTrackingView,
                    public views::ButtonListener,
                    public layout::MListItemProvider,
                    public layout::DragViewListener,
                    public base::MessagePumpWin::Observer,
                    public MsgPumpObserver,
                    public wuzo::SelectContactsListener {
 public:
  static constexpr char16_t kAssistantTitle[] = u"WUZO小秘";
  // Shown for the assistant's conversation while it has no message.
  static constexpr char16_t kAssistantPrompt[] = u"你想跟小秘说些什么呢？";

  MessageView();
  ~MessageView() override;

  MessageView(const MessageView&) = delete;
  MessageView& operator=(const MessageView&) = delete;

  // The first load after login: the rows, the pump, the history fetch. Does
  // nothing while logged out or when already loaded.
  void LoadConversations();
  // Starts the local contact synchronisation the first time it is called
  // since construction or logout.
  void StartLocalSyncOnce();

  // The conversation opened last from this page; the portal page showing it
  // empties it when it is left with "back".
  const std::u16string& open_conversation_id() const { return open_conversation_id_; }
  void ClearOpenConversation() { open_conversation_id_.clear(); }

  const std::list<ConversationRow>& rows() const { return rows_; }
  const ConversationRow& assistant_row() const { return assistant_row_; }
  bool IsUnread(const std::u16string& conversation_id) const;
  bool loaded() const { return loaded_; }

  // A row's tap: clears its mark, sends the read receipt of a one-peer
  // conversation and opens it in the contact portal page (when the page is
  // on a page stack).
  void OpenConversation(const ConversationRow& row);

  // The preview line of a row: the text, else a mark of the message's kind.
  static std::u16string PreviewText(const ConversationRow& row);
  // The time of a row: "%02d:%02d" on the month and day of `now`, else
  // "%02d-%02d" (month, day); empty without a send time.
  static std::u16string TimeText(const ChatMessage& message, base::Time now);

  // views::ButtonListener: "conversation", "setting_view", "be_formal_user".
  void ButtonPressed(views::Button* sender, const views::Event& event) override;

  // layout::MListItemProvider: row 0 is the assistant's.
  int GetCount() override;
  views::View* GetItemView(int index) override;
  void ReleaseItemView(views::View* view) override;

  // layout::DragViewListener: pulled down at the top, the history is fetched.
  void OnDragStarted() override {}
  void OnScrollStopped(int position) override;

  // base::MessagePumpWin::Observer: login, list, history and download news.
  void WillProcessMessage(const MSG& msg) override;
  void DidProcessMessage(const MSG& /*msg*/) override {}

  // MsgPumpObserver: only newly stored messages change the rows.
  void OnMessage(const ChatMessage& message) override;

  // wuzo::SelectContactsListener: the chooser's contacts become the open
  // conversation; a contact without a uid is looked up first.
  void OnContactChosen(const ContactWithData& contact) override;
  void OnContactsChosen(const std::vector<ContactWithData>& contacts) override;

  // layout::DragTrackingView: a tap in the middle of the title bar scrolls
  // back to the top.
  void OnClick(const views::MouseEvent& event) override;

 private:
  void ResetAssistantRow();
  // Adds a row for every conversation's last message (the existing rows
  // stay and are replaced conversation by conversation).
  void BuildRowsFromStore();
  // Puts `row` first, replacing the row of its conversation.
  void AddRow(const ConversationRow& row);
  void StartHistoryFetch();
  void ReloadList();
  void OnLoggedOut();
  // Makes `conversation_id` the open conversation and clears its mark.
  void MarkOpen(const std::u16string& conversation_id);
  // Points `portal` back at this page and pushes it with the slide.
  void PushPortal(contact::UserPortalView* portal);
  // Pushes `page` on the page stack, with the slide when `animated` and
  // none runs, else at once; deletes it when the page is on no stack.
  void PushPage(views::View* page, bool animated);

  views::View* be_formal_user_background_ = nullptr;
  views::View* get_new_messages_view_ = nullptr;
  layout::MListView* list_ = nullptr;
  layout::ItemViewPool pool_;
  MsgPump* pump_ = nullptr;
  std::unique_ptr<MsgManager> manager_;
  bool loaded_ = false;
  bool local_sync_started_ = false;
  std::list<ConversationRow> rows_;
  std::map<std::u16string, bool> unread_;
  std::u16string open_conversation_id_;
  ConversationRow assistant_row_;
  bool registered_ = false;
};

#endif  // WUZO_SCREENS_MSG_MESSAGE_VIEW_H_
