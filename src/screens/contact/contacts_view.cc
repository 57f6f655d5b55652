/*
 * Builds the contacts page from an inline layout description and keeps the list's model in step
 * with the search field. The constructor parses the layout, finds the list and the text field by
 * id, installs a model with an empty pattern and registers for idle calls; the destructor removes
 * that registration. Button presses are dispatched by the button's string id. Share opens an
 * action sheet, and picking an item there pops the sheet and may push the contact chooser with
 * this page as its listener. A list tap looks up the row's uid when it has none and pushes that
 * contact's portal.
 */
#include "screens/contact/contacts_view.h"

#include "base/logging.h"
#include "client/login_service.h"
#include "contact/contact_list_model.h"
#include "contact/contact_manager.h"
#include "contact/uid_lookup.h"
#include "screens/contact/sync_view.h"
#include "screens/contact/user_portal_view.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "layout/suffix_list_view.h"
#include "screens/tweet/select_contacts_view.h"
#include "views/background.h"
#include "views/controls/textfield/textfield.h"

namespace contact {
namespace {

// A vertical layout: a top bar with the "sync" and "share" buttons around a title label, a bar
// holding the "input" text field, and a draggable scroll area that fills the rest and holds the
// "list" suffix list. The constructor and ButtonPressed look up these ids.
const char16_t kLayout[] =
    u"<root layout=\"vertical\"><view background=\"@topbar_bg\" layout=\"relative\" "
    u"layout_width=\"fill_parent\" layout_height=\"30\"><button id=\"sync\" "
    u"align_parent_left=\"true\" alignment=\"center\"  pad_left=\"5\" "
    u"center_vertical=\"true\"><icon>topbar_ic_refresh</icon><normal>topbar_bg</"
    u"normal><pushed>topbar_ic_press</pushed></button><label font_color=\"#0a4a78\" "
    u"alignment=\"center\" center_vertical=\"true\" center_horizontal=\"true\" "
    u"><text>联系人</text></label><button id=\"share\" align_parent_right=\"true\" "
    u"alignment=\"center\"  pad_right=\"5\" "
    u"center_vertical=\"true\"><icon>addcontact</icon><normal>topbar_bg</"
    u"normal><pushed>topbar_ic_press</pushed></button></view><view layout=\"relative\" "
    u"layout_width=\"fill_parent\" layout_height=\"30\" "
    u"background=\"@bottombar_bg_normal\"><view id=\"textfield_background\" "
    u"background=\"#f2f3f4\" layout=\"vertical\" layout_width=\"fill_parent\" "
    u"layout_height=\"fill_parent\" pad_left=\"3\" pad_right=\"3\" pad_top=\"3\" "
    u"pad_bottom=\"3\"><textfield id=\"input\" tip=\"搜索联系人\" layout_width=\"fill_parent\" "
    u"pad_left=\"7\" pad_right=\"7\" /></view></view><draggableviewex id=\"drag_view\" "
    u"show_scroll=\"true\" layout_width=\"fill_parent\" layout_height=\"fill_parent\" "
    u"layout_weight=\"1.0\"><suffixlistview id=\"list\" background=\"#f2f3f4\" "
    u"/></draggableviewex></root>";

// Any login state other than LOGOUT counts as logged in.
bool LoggedIn() {
  return LoginService::GetInstance()->login_state() != LoginService::LOGOUT;
}

}  // namespace

ContactsView::ContactsView() {
  layout::ConfigParser parser(this);
  // Set before Parse, so list views built while parsing get this page as their listener.
  parser.list_view_listener = this;
  // If parsing fails, list_ and input_ stay null; SetSearchPattern, ButtonPressed and OnIdle all
  // check for that.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  list_ = static_cast<layout::SuffixListView*>(parser.GetViewById("list"));
  list_->set_listener(this);
  list_->set_suffix_listener(this);
  input_ = static_cast<views::Textfield*>(parser.GetViewById("input"));
  input_->SetBackground(views::Background::CreateInputBoxBackground());
  // Starts with every contact showing. search_text_ is also empty, so OnIdle rebuilds nothing
  // until the text actually changes.
  SetSearchPattern(std::u16string());
  // The page only registers for idle calls when the thread has an IdleMessageLoop; the destructor
  // checks the same way before removing it.
  if (layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current())
    loop->AddIdleHandler(this);
}

ContactsView::~ContactsView() {
  if (layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current())
    loop->RemoveIdleHandler(this);
}

void ContactsView::SetSearchPattern(const std::u16string& text) {
  // Every call installs a new model built from the given text.
  if (list_)
    list_->SetModel(new ContactListModel(text, 1));
}

void ContactsView::OnSync() {
  RunRemoteSyncFrom(this);
}

void ContactsView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  // Buttons are told apart by their string id from the layout.
  const std::u16string id = sender->GetStringId();
  if (id == u"sync") {
    OnSync();
  } else if (id == u"share") {
    layout::NavigationView* navigation = layout::FindNavigationView(this);
    // Share does nothing while logged out or when the page is not inside a navigation view.
    if (!LoggedIn() || !navigation)
      return;
    // The sheet is kept so that OnActionSheetItem can pop it.
    action_sheet_ = new layout::ActionSheet(std::u16string(), u"取消", this);
    action_sheet_->AddItem(u"WUZO短信", u"message");
    action_sheet_->Show(navigation);
  } else if (id == u"delete") {
    if (input_)
      input_->SetText(std::u16string());
  }
}

void ContactsView::OnContactChosen(const ContactWithData& contact) {
  // A single choice replaces any earlier choice.
  chosen_.assign(1, contact);
}

void ContactsView::OnContactsChosen(const std::vector<ContactWithData>& contacts) {
  chosen_ = contacts;
}

void ContactsView::OnItemTapped(const layout::ContactListItem& item, bool /*on_suffix*/) {
  int64_t uid = item.uid;
  // A uid of 0 or less means the row has none. If the contact is found by its id, LookUpUid fills
  // in its uid; if it is not found, the row's own value is used, and the portal can then open with
  // uid 0.
  if (uid <= 0) {
    ContactManager manager;
    ContactWithData contact;
    if (manager.GetContactById(item.contact_id, &contact)) {
      LookUpUid(&manager, &contact);
      uid = contact.uid_;
    }
  }
  layout::NavigationView* navigation = layout::FindNavigationView(this);
  if (!navigation)
    return;
  auto* portal = new UserPortalView(uid, item.contact_id, false);
  // Refused while another slide runs: the tap is then lost, not the page.
  if (!navigation->PushView(portal, true))
    delete portal;
}

void ContactsView::OnActionSheetItem(const std::u16string& id, bool* handled) {
  // The sheet is popped whatever item was picked, and the pointer is cleared so that a later pick
  // cannot pop it again. Only "message" opens the chooser, and every item is reported as handled.
  layout::NavigationView* navigation = layout::FindNavigationView(this);
  if (navigation && action_sheet_)
    navigation->PopView(action_sheet_, false, true);
  action_sheet_ = nullptr;
  if (id == u"message" && navigation)
    navigation->PushView(new wuzo::SelectContactsView(true, this), false);
  *handled = true;
}

bool ContactsView::OnIdle() {
  // The model is rebuilt only when the text differs from the last text applied, so several
  // keystrokes between idle calls cause a single rebuild.
  if (input_ && input_->text() != search_text_) {
    search_text_ = input_->text();
    SetSearchPattern(search_text_);
  }
  return false;
}

}  // namespace contact
