#include "page_kit/message_box_view.h"

#include "base/logging.h"
#include "layout/config_parser.h"
#include "page_kit/message_box.h"
#include "views/background.h"
#include "views/border.h"
#include "views/controls/label.h"

namespace page_kit {

namespace {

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

}  // namespace

MessageBoxView::MessageBoxView(const std::u16string& text, const std::u16string& caption,
                               UINT type) {
  layout::ConfigParser parser(this);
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
  if (type == MB_OK) {
    button_pad1_->SetVisible(false);
    button_pad2_->SetVisible(true);
  }
  caption_->SetText(caption);
  if (caption.empty())
    caption_->SetVisible(false);
  prompt_->SetText(text);
  SetBackground(views::Background::CreateSolidBackground(kMessageBoxBackdrop));
}

MessageBoxView::~MessageBoxView() = default;

views::View* MessageBoxView::GetViewByLayoutId(const std::string& id) const {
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
  const std::u16string id = sender->GetStringId();
  if (id == u"ok" || id == u"ok2")
    EndModalDialog(this, IDOK);
  else if (id == u"cancel")
    EndModalDialog(this, IDCANCEL);
}

}  // namespace page_kit
