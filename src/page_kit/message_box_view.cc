/*
 * Parses the layout string into this view, keeps pointers to its named parts, and shows either the
 * OK/Cancel row or the one-button row by `type`. It hides the caption when it is empty and moves
 * the prompt label into a scroll view. Each Layout caps that scroll view's height so the whole
 * panel, with its margins, fits the view. A button press ends the hosting modal dialog through
 * EndModalDialog, with IDOK or IDCANCEL chosen by the sender's string id.
 */
#include "page_kit/message_box_view.h"

#include <algorithm>

#include "base/logging.h"
#include "layout/config_parser.h"
#include "layout/layout_data.h"
#include "page_kit/message_box.h"
#include "page_kit/prompt_scroll_view.h"
#include "views/background.h"
#include "views/border.h"
#include "views/controls/label.h"

namespace page_kit {

namespace {

// A white panel centred vertically, holding the caption, the prompt, an OK/Cancel row and a hidden
// one-button row whose OK has its own id "ok2". GetViewByLayoutId and ButtonPressed depend on
// these ids.
const char16_t kLayout[] =
    u"<root layout=\"relative\"><view id=\"main\" layout=\"vertical\" center_vertical=\"true\""
    u" background=\"#ffffff\" layout_width=\"fill_parent\" pad_left=\"16\" pad_right=\"16\" >"
    u"<label id=\"caption\" layout_width=\"fill_parent\" font_color=\"#013d73\" font_size=\"20\""
    u" pad_top=\"16\"></label>"
    u"<label id=\"prompt\" multiline=\"true\" layout_width=\"fill_parent\" color=\"#ff0000\" "
    u" pad_top=\"10\" pad_left=\"16\" pad_right=\"16\"></label>"
    u"<view id=\"button_pad1\" layout=\"horizontal_grid\" layout_width=\"fill_parent\""
    u" pad_left=\"16\" pad_right=\"16\" pad_top=\"16\" pad_bottom=\"16\" background=\"#ffffff\">"
    u"<button id=\"ok\" layout_width=\"fill_parent\" alignment=\"center\" pad_left=\"3\""
    u" pad_right=\"3\" layout_weight=\"0.5\"><text>确定</text><normal_folder>btn_blue"
    u"</normal_folder><pushed_folder>btn_blue</pushed_folder></button>"
    u"<button id=\"cancel\" layout_width=\"fill_parent\" alignment=\"center\" pad_left=\"3\""
    u" pad_right=\"3\" layout_weight=\"0.5\"><text>取消</text><normal_folder>btn_blue"
    u"</normal_folder><pushed_folder>btn_blue</pushed_folder></button></view>"
    u"<view id=\"button_pad2\" visible=\"false\" layout=\"horizontal_grid\""
    u" layout_width=\"fill_parent\" pad_left=\"16\" pad_right=\"16\" pad_top=\"16\" "
    u" pad_bottom=\"10\" background=\"#ffffff\">"
    u"<button id=\"ok2\" layout_width=\"fill_parent\" alignment=\"center\" pad_left=\"3\""
    u" pad_right=\"3\" layout_weight=\"0.5\"><text>确定</text><normal_folder>btn_blue"
    u"</normal_folder><pushed_folder>btn_blue</pushed_folder></button></view></view></root>";

// Puts `text`, a child of `panel`, into a scroll view that takes its room in
// the panel, so that no text can push the buttons off the screen. The text
// keeps its side margins inside the scroll view, where the scroll bar shows.
PromptScrollView* PutInScrollView(views::View* panel, views::Label* text) {
  // The scroll view takes the label's layout data, minus its side margins. Those margins move onto
  // the label inside, whose height follows its width so its lines wrap to the scroll view.
  const auto room = layout::LayoutDataOf<layout::VerticalLayoutData>(text);
  auto* place = new layout::VerticalLayoutData(room);
  place->pad_left = 0;
  place->pad_right = 0;
  auto* lines = new layout::VerticalLayoutData;
  lines->width = layout::LayoutData::kFillParent;
  lines->height = layout::LayoutData::kDependOnWidth;
  lines->pad_left = room.pad_left;
  lines->pad_right = room.pad_right;
  // Precondition: `text` is a direct child of `panel`; its index keeps the scroll view in the
  // label's place among the panel's children.
  int index = 0;
  while (panel->GetChildViewAt(index) != text)
    ++index;
  panel->RemoveChildView(text);
  text->SetLayoutData(lines);
  auto* scroll = new PromptScrollView(text);
  scroll->SetLayoutData(place);
  panel->AddChildViewAt(index, scroll);
  return scroll;
}

}  // namespace

MessageBoxView::MessageBoxView(const std::u16string& text, const std::u16string& caption,
                               UINT type) {
  layout::ConfigParser parser(this);
  // On failure no part is set up; Layout's height cap only runs when main_ is set.
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  main_ = parser.GetViewById("main");
  caption_ = static_cast<views::Label*>(parser.GetViewById("caption"));
  prompt_ = static_cast<views::Label*>(parser.GetViewById("prompt"));
  ok_ = parser.GetViewById("ok");
  ok2_ = parser.GetViewById("ok2");
  cancel_ = parser.GetViewById("cancel");
  button_pad1_ = parser.GetViewById("button_pad1");
  button_pad2_ = parser.GetViewById("button_pad2");

  main_->SetBorder(views::Border::CreateRoundedBorder());
  // Only MB_OK swaps the rows; every other type keeps the OK/Cancel row.
  if (type == MB_OK) {
    button_pad1_->SetVisible(false);
    button_pad2_->SetVisible(true);
  }
  caption_->SetText(caption);
  if (caption.empty())
    caption_->SetVisible(false);
  // A long word (a name without spaces) is cut across lines rather than
  // past the panel's edges.
  prompt_->SetAllowCharacterBreak(true);
  prompt_->SetText(text);
  // prompt_ still points at the label, now inside the scroll view that replaced it in main_.
  prompt_scroll_ = PutInScrollView(main_, prompt_);
  SetBackground(views::Background::CreateSolidBackground(kMessageBoxBackdrop));
}

MessageBoxView::~MessageBoxView() = default;

void MessageBoxView::Layout() {
  if (main_) {
    // What the panel needs besides its text is the same whatever the text's
    // bound; the text gets the rest of the room.
    const int margin = layout::LayoutDataOf<layout::RelativeLayoutData>(main_).pad_left;
    // The room the panel takes besides its text. For example, if main_ prefers 300 and the scroll
    // view 200, rest is 100; with a height of 480 and a margin of 16, the cap is 480 - 32 - 100 =
    // 348. It is clamped at 0 on a view too short.
    const int rest =
        main_->GetPreferredSize().height() - prompt_scroll_->GetPreferredSize().height();
    prompt_scroll_->set_max_height(std::max(height() - 2 * margin - rest, 0));
  }
  // Runs after the cap is set, so children are laid out with the new bound.
  views::View::Layout();
}

views::View* MessageBoxView::GetViewByLayoutId(const std::string& id) const {
  // Unknown ids give null.
  const std::pair<const char*, views::View*> known[] = {
      {"main", main_},     {"caption", caption_},         {"prompt", prompt_},
      {"ok", ok_},         {"ok2", ok2_},                 {"cancel", cancel_},
      {"button_pad1", button_pad1_}, {"button_pad2", button_pad2_}};
  for (const auto& entry : known) {
    if (id == entry.first)
      return entry.second;
  }
  return nullptr;
}

void MessageBoxView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  // Senders with any other id are ignored.
  const std::u16string id = sender->GetStringId();
  if (id == u"ok" || id == u"ok2")
    EndModalDialog(this, IDOK);
  else if (id == u"cancel")
    EndModalDialog(this, IDCANCEL);
}

}  // namespace page_kit
