/*
 * Builds the contact chooser from an embedded layout and keeps its title, search field and
 * multi-choice list. The list's activations toggle ticks and update the count in the title, and
 * OnIdle reloads the list's model whenever the search text has changed. Confirm resolves the
 * ticked ids behind a progress overlay, reports failures in a message box, pops the page, and only
 * then calls the listener. The view registers itself as an idle handler on construction and
 * removes itself on destruction.
 */
#include "screens/tweet/select_contacts_view.h"

#include <algorithm>
#include <memory>

#include "base/logging.h"
#include "base/string_printf.h"
#include "contact/contact_list_model.h"
#include "layout/config_parser.h"
#include "layout/modal_view.h"
#include "layout/multi_choice_list_view.h"
#include "layout/navigation_view.h"
#include "layout/task_progress_view.h"
#include "page_kit/message_box.h"
#include "tweet/resolve_uids_task.h"
#include "tweet/select_contacts_listener.h"
#include "views/background.h"
#include "views/controls/label.h"
#include "views/controls/textfield/textfield.h"
#include "views/widget/widget.h"

namespace wuzo {
namespace {

const char16_t kLayout[] =
    u"<root layout=\"vertical\" background=\"#F3F4F5\"><view id=\"head\"  "
    u"background=\"@topbar_bg\" layout=\"relative\" layout_height=\"30\" "
    u"layout_width=\"fill_parent\"><label id=\"sum\" font_color=\"#032869\" font_size=\"20\" "
    u"alignment=\"center\" layout_width=\"fill_parent\" "
    u"center_vertical=\"true\"><text>选择联系人</text></label><button id=\"cancel\" "
    u"align_parent_left=\"true\" center_vertical=\"true\" "
    u"pad_left=\"6\"><icon>topbar_ic_back</icon><normal>topbar_bg</normal><pushed>topbar_ic_"
    u"press</pushed></button><button id=\"ok\" align_parent_right=\"true\" "
    u"center_vertical=\"true\" "
    u"pad_right=\"6\"><icon>topbar_ic_end</icon><normal>topbar_bg</normal><pushed>topbar_ic_"
    u"press</pushed></button></view><view layout=\"relative\" layout_width=\"fill_parent\" "
    u"layout_height=\"30\" background=\"@searchbox_bg\"><view id=\"textfield_background\" "
    u"layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"fill_parent\" "
    u"pad_left=\"16\" pad_right=\"40\" pad_top=\"3\" pad_bottom=\"3\"><imageview "
    u"layout_height=\"fill_parent\" pad_left=\"5\"><image>searchbox_ic</image></"
    u"imageview><textfield id=\"input\" tip=\"搜索联系人\" layout_width=\"fill_parent\" "
    u"layout_height=\"fill_parent\" pad_left=\"20\" pad_right=\"5\" /></view></"
    u"view><draggableviewex id=\"drag_view\" show_scroll=\"true\" "
    u"layout_width=\"fill_parent\" layout_height=\"fill_parent\" "
    u"layout_weight=\"1.0\"><multichoicelistview id=\"list\" background=\"#f2f3f4\" "
    u"/></draggableviewex></root>";

}  // namespace

// The parser is given this view as list listener before parsing, so lists built from the layout
// can report to it.
SelectContactsView::SelectContactsView(bool show_head, SelectContactsListener* listener)
    : show_head_(show_head), listener_(listener) {
  layout::ConfigParser parser(this);
  parser.list_view_listener = this;
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    // After a failed parse the pointers stay null and the view is not registered for idle calls.
    return;
  }
  head_ = parser.GetViewById("head");
  list_ = static_cast<layout::MultiChoiceListView*>(parser.GetViewById("list"));
  input_ = static_cast<views::Textfield*>(parser.GetViewById("input"));
  sum_ = static_cast<views::Label*>(parser.GetViewById("sum"));
  parser.GetViewById("textfield_background")
      ->SetBackground(views::Background::CreateSearchBoxBackground());
  head_->SetVisible(show_head_);
  list_->set_listener(this);
  // An empty pattern fills the list with all contacts at start.
  SetSearchPattern(std::u16string());
  if (layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current())
    loop->AddIdleHandler(this);
}

SelectContactsView::~SelectContactsView() {
  if (layout::IdleMessageLoop* loop = layout::IdleMessageLoop::current())
    loop->RemoveIdleHandler(this);
}

void SelectContactsView::SetSearchPattern(const std::u16string& text) {
  // Every search builds a fresh model; the list keeps its ticks across models.
  if (list_)
    list_->SetModel(new contact::ContactListModel(text, 1));
}

int SelectContactsView::ToggleChosenId(int64_t id) {
  list_->SetChosen(id, !list_->IsChosen(id));
  // The count is taken after the toggle, e.g. ticking a third contact returns 3.
  return static_cast<int>(list_->chosen_ids().size());
}

std::vector<int64_t> SelectContactsView::GetChosenIds() const {
  if (!list_)
    return {};
  std::vector<int64_t> ids = list_->chosen_ids();
  // A sorted copy; the list's own order is left alone.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void SelectContactsView::OnItemActivated(int64_t contact_id) {
  const int count = ToggleChosenId(contact_id);
  // Rewrites the title with the new count, then lays out again since the text width changed.
  sum_->SetText(WideStringPrintf(u"选择联系人(%d)", count));
  Layout();
  SchedulePaint();
}

bool SelectContactsView::OnIdle() {
  // Polled on each idle pass. The model is rebuilt only when the text differs from the last one
  // applied, so typing rebuilds it at most once per idle pass.
  if (input_ && input_->text() != last_search_) {
    last_search_ = input_->text();
    SetSearchPattern(last_search_);
  }
  return false;
}

void SelectContactsView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  // Only the "ok" button confirms; any other sender, the cancel button, just leaves the page.
  if (sender->GetStringId() == u"ok") {
    Confirm();
    return;
  }
  if (layout::NavigationView* navigation = layout::FindNavigationView(this))
    navigation->PopView(this, true, true);
}

void SelectContactsView::Confirm() {
  std::vector<ContactWithData> not_found;
  std::vector<ContactWithData> unreachable;
  // result_ is refilled by the task on each confirm; earlier results are dropped.
  result_.clear();
  auto overlay = std::make_unique<layout::TaskProgressView>(
      new ResolveUidsTask(GetChosenIds(), &result_, &not_found, &unreachable), this);
  // When the overlay's run reports failure, the page stays open and nothing is handed on.
  if (!overlay->Run())
    return;
  // The overlay is destroyed before the message box appears.
  overlay.reset();

  const std::u16string text = ResolveUidsMessage(not_found, unreachable);
  if (!text.empty())
    page_kit::ShowMessageBox(GetWidget() ? GetWidget()->GetNativeView() : nullptr, text,
                             std::u16string(), MB_OK);

  // Popping may delete the page at once: take what is needed first.
  const std::vector<ContactWithData> chosen = result_;
  SelectContactsListener* listener = listener_;
  if (layout::NavigationView* navigation = layout::FindNavigationView(this))
    navigation->PopView(this, true, true);
  // With nothing resolved or no listener, leaving the page is all.
  if (chosen.empty() || !listener)
    return;
  // One contact goes to the single-contact callback, several to the list callback.
  if (chosen.size() == 1)
    listener->OnContactChosen(chosen.front());
  else
    listener->OnContactsChosen(chosen);
}

}  // namespace wuzo
