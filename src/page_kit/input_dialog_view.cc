#include "page_kit/input_dialog_view.h"

#include <memory>

#include "base/logging.h"
#include "client/login_service.h"
#include "contact/contact.h"
#include "contact/my_namecard.h"
#include "layout/config_parser.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"
#include "page_kit/account_messages.h"
#include "page_kit/account_tasks.h"
#include "page_kit/message_box.h"
#include "page_kit/page_message.h"
#include "views/controls/textfield/textfield.h"

namespace page_kit {

namespace {

const char16_t kLayout[] =
    u"<root layout=\"relative\" background=\"#80000000\">"
    u"<view id=\"box\" layout=\"vertical\" layout_width=\"fill_parent\""
    u" layout_height=\"150\""
    u" pad_left=\"16\" pad_right=\"16\" background=\"#ffffff\" center_vertical=\"true\""
    u" center_horizontal=\"true\">"
    u"<label  alignment=\"center\" layout_width=\"fill_parent\" font_size=\"13\""
    u" pad_left=\"12\" pad_right=\"12\" pad_top=\"12\">"
    u"<text>请输入真实姓名,将显示在好友短信中</text></label>"
    u"<view id=\"input_bg\" layout=\"relative\" layout_width=\"fill_parent\""
    u" layout_height=\"44\" pad_left=\"12\" pad_right=\"12\" pad_top=\"12\">"
    u"<textfield id=\"input\" tip=\"姓名（必填）\" layout_width=\"fill_parent\""
    u" pad_left=\"5\" pad_right=\"5\" center_vertical=\"true\"/></view>"
    u"<view layout_width=\"fill_parent\" layout=\"horizontal_grid\" layout_height=\"40\""
    u" pad_left=\"12\" pad_right=\"12\" pad_top=\"12\">"
    u"<button id=\"ok\"  layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" alignment=\"center\" layout_weight=\"0.5\" ><text>确定</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder>"
    u"</button>"
    u"<button id=\"cancel\"  layout_width=\"fill_parent\" layout_height=\"fill_parent\""
    u" alignment=\"center\" layout_weight=\"0.5\" ><text>取消</text>"
    u"<normal_folder>btn_blue</normal_folder><pushed_folder>btn_blue</pushed_folder>"
    u"</button></view></view></root>";

// Reads the owner's card fresh from the service and saves it with the new
// name: two requests that may take long, so they run on the overlay's
// worker. A card that cannot be read is not saved.
class SaveNameTask : public AccountTask {
 public:
  explicit SaveNameTask(const std::u16string& name) : name_(name) {}

 protected:
  bool Request(std::u16string* error) override {
    contact::MyNamecard namecard;
    ContactWithData card;
    if (!namecard.GetCard(&card, true)) return false;
    // The service reads the name as last name followed by first name.
    card.last_name_.clear();
    card.first_name_ = name_;
    return namecard.SaveCard(&card, error);
  }

 private:
  const std::u16string name_;
};

}  // namespace

InputDialogView::InputDialogView() : creator_thread_(GetCurrentThreadId()) {
  layout::ConfigParser parser(this);
  if (!parser.Parse(kLayout)) {
    LOG(ERROR) << "parse fail";
    return;
  }
  input_ = static_cast<views::Textfield*>(parser.GetViewById("input"));
  SetInputBoxBackgrounds(parser, {"input_bg"});
  StyleAccountField(input_, nullptr);
  keyboard_form()->Add(input_, parser.GetViewById("ok"), parser.GetViewById("box"));
}

InputDialogView::~InputDialogView() = default;

void InputDialogView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  ClearPageFocus(this);
  if (sender->GetStringId() == u"ok")
    Save();
  else
    EndModalDialog(this, IDCANCEL);
}

void InputDialogView::Save() {
  const std::u16string name = input_ ? input_->text() : std::u16string();
  if (name.empty()) {
    ShowPageMessage(this, u"姓名不能为空");
    return;
  }
  const std::shared_ptr<const bool> alive = life_.token();
  TaskOutcome outcome;
  if (!RunAccountTask(this, new SaveNameTask(name), &outcome) || !*alive) return;
  if (!outcome.ok) {
    // A failed read of the card, or a refusal without a reason, still gets
    // a box: the dialog stays and the user must know why.
    ShowPageMessage(this, outcome.text.empty() ? u"提交失败" : outcome.text);
    return;
  }
  LoginService::GetInstance()->SetRealName(name);
  PostThreadMessageW(creator_thread_, kMsgMyCardSaved, 0, 0);
  EndModalDialog(this, IDOK);
}

INT_PTR RunInputDialog(HWND owner) {
  auto dialog = std::make_unique<InputDialogView>();
  return RunModalDialog(owner, dialog.get());
}

}  // namespace page_kit
