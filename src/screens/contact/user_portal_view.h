// UserPortalView: the page opened for one person, or for a list of
// recipients: the chat screen of that conversation in the content area
// under a top bar with the name, a back button, a send-card button and an
// operation menu (camera, picture, refresh, delete) whose commands go to the
// chat screen. For several recipients a line naming them all opens the
// recipient list. A tab row (chat / namecard) is built but hidden.
//
// Lives on the main window's page stack, which deletes it. UI thread only.
#ifndef WUZO_SCREENS_CONTACT_USER_PORTAL_VIEW_H_
#define WUZO_SCREENS_CONTACT_USER_PORTAL_VIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "contact/contact.h"
#include "layout/tab_bar.h"
#include "screens/msg/conversation_view.h"
#include "views/controls/button/button.h"
#include "views/view.h"

class MessageView;

namespace views {
class Label;
}

namespace contact {

class UserPortalView : public views::View,
                       public views::ButtonListener,
                       public layout::TabBarDelegate,
                       public ConversationView::Host {
 public:
  // The page of the person `uid` (0: not a user of the service, an empty
  // conversation) whose contact is `contact_id`. Opened from the message
  // page, the chat shows; from elsewhere the content stays empty.
  UserPortalView(int64_t uid, int64_t contact_id, bool from_messages);
  ~UserPortalView() override;

  // The page of a message to several recipients (copied); the conversation
  // id is their uids joined by ",".
  static UserPortalView* CreateForRecipients(const std::vector<ContactWithData>& recipients);

  // The title: the person's name or a fixed text.
  void SetName(const std::u16string& name);

  // The message page that opened this page (not owned, may be null); "back"
  // tells it the conversation is no longer open. It outlives the page.
  void set_message_page(MessageView* page) { message_page_ = page; }

  ConversationView* chat() const { return chat_; }
  views::View* operation_menu() const { return operation_menu_; }
  views::Button* show_all() const { return show_all_; }
  int64_t uid() const { return uid_; }

  // ButtonListener:
  void ButtonPressed(views::Button* sender, const views::Event& event) override;
  // TabBarDelegate: "message" shows the chat; "namecard" and "tweet" hide it.
  void OnTabSelected(layout::TabBar* bar, const layout::TabItem& item) override;
  // ConversationView::Host:
  void HideOperationMenu() override;

 private:
  explicit UserPortalView(const std::vector<ContactWithData>& recipients);

  // Parses the layout and takes its views; false when it does not parse.
  bool Build();
  // Makes the chat screen for `conversation_id` with its newest page of
  // messages and adds it to the content area, filling it.
  void AddChat(const std::u16string& conversation_id, bool several_recipients, bool visible);

  std::vector<ContactWithData> recipients_;
  layout::TabBar* tab_ = nullptr;
  views::View* operation_menu_ = nullptr;
  views::View* content_ = nullptr;
  views::Label* name_ = nullptr;
  views::Button* action_ = nullptr;
  views::Button* show_all_ = nullptr;
  ConversationView* chat_ = nullptr;
  MessageView* message_page_ = nullptr;
  int64_t uid_ = 0;
  int64_t contact_id_ = 0;
  bool from_messages_ = false;
  bool several_recipients_ = false;
};

}  // namespace contact

#endif  // WUZO_SCREENS_CONTACT_USER_PORTAL_VIEW_H_
