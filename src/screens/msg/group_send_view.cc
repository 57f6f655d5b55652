/*
 * Lists the contacts chosen for a group send under a title bar with a back button and a count
 * label. The constructor builds the layout from markup, then serves as the list's provider: rows
 * are filled from contacts_ by index and reused through pool_. The back button pops the screen
 * only when it is the top view of its navigation stack.
 */
#include "screens/msg/group_send_view.h"

#include "base/logging.h"
#include "base/string_printf.h"
#include "layout/config_parser.h"
#include "layout/m_list_view.h"
#include "layout/modal_view.h"
#include "layout/navigation_view.h"
#include "screens/msg/recipient_item_view.h"
#include "views/controls/label.h"

namespace {

// The ids "cancel", "sum" and "list" are looked up after parsing; other markup has no code behind
// it.
const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#F3F4F5\">"
    u"<view layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"30\""
    u" background=\"@topbar_bg\">"
    u"<label layout_width=\"fill_parent\" layout_height=\"fill_parent\" font_color=\"#032869\""
    u" font_size=\"20\" alignment=\"center\"><text>已选择联系人</text></label>"
    u"<button id=\"cancel\" align_parent_left=\"true\" center_vertical=\"true\" pad_left=\"5\">"
    u"<icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>topbar_ic_press</pushed>"
    u"</button></view>"
    u"<label id=\"sum\" layout_width=\"fill_parent\" alignment=\"center\" font_size=\"12\"/>"
    u"<mlistview id=\"list\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" layout_weight=\"1.0\"/>"
    u"</root>";

}  // namespace

GroupSendView::GroupSendView(const std::vector<ContactWithData>& contacts)
    : contacts_(contacts) {
  layout::ConfigParser parser(this);
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    // On a parse failure list_ and sum_ are never set, and the provider is never attached.
    return;
  }
  list_ = static_cast<layout::MListView*>(parser.GetViewById("list"));
  sum_ = static_cast<views::Label*>(parser.GetViewById("sum"));
  // For example, three contacts gives "共3个联系人".
  sum_->SetText(WideStringPrintf(u"共%d个联系人", static_cast<int>(contacts_.size())));
  list_->set_provider(this);
  list_->Reload();
}

GroupSendView::~GroupSendView() = default;

int GroupSendView::GetCount() {
  return static_cast<int>(contacts_.size());
}

views::View* GroupSendView::GetItemView(int index) {
  if (index < 0 || index >= GetCount())
    return nullptr;
  // A recycled row is refilled with this contact. A new row is made only when the pool has none.
  auto* row = static_cast<RecipientItemView*>(pool_.Take());
  if (!row)
    row = new RecipientItemView;
  row->Fill(contacts_[index]);
  return row;
}

void GroupSendView::ReleaseItemView(views::View* view) {
  // Returned rows go back to the pool for GetItemView to reuse.
  pool_.Recycle(view);
}

void GroupSendView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  if (sender->GetStringId() != u"cancel")
    return;
  layout::NavigationView* navigation = layout::FindNavigationView(this);
  // When this screen is not the top view, the press does nothing.
  if (navigation && navigation->GetTopView() == this)
    navigation->PopView(this, true, true);
}
