/*
 * Implements the chat screen of one conversation as a view built from a layout string. The
 * constructor parses the layout, wires the bar buttons, textfield, list and voice recorder to
 * itself, and registers with the messaging pump and the UI message loop. The list pulls rows from
 * messages_ through GetCount, GetItemView and ReleaseItemView; messages_ is kept newest first,
 * while list row 0 is the oldest. Commands arrive through ButtonPressed and end in FinishCommand
 * unless they stop early, and every outgoing message goes through Send to the pump. Pump notices
 * and thread messages edit messages_ in place and reload the list, and resting at the top pages in
 * older stored messages.
 */
#include "screens/msg/conversation_view.h"

#include <string>

#include "base/file_path.h"
#include "base/file_util.h"
#include "base/logging.h"
#include "base/message_loop.h"
#include "base/string_number_conversions.h"
#include "base/task.h"
#include "base/time.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "gfx_kit/sk_bitmap.h"
#include "layout/config_parser.h"
#include "layout/load_bitmap.h"
#include "layout/m_list_view.h"
#include "layout/task_progress_view.h"
#include "msg/media/download_queue.h"
#include "msg/msg_manager.h"
#include "msg/msg_pump.h"
#include "screens/msg/chat_bubble_view.h"
#include "screens/msg/photo_view.h"
#include "screens/msg/voice_playback.h"
#include "screens/msg/voice_recorder.h"
#include "platform/shell/picture_dialogs.h"
#include "platform/shell/sip.h"
#include "platform/user/message.h"
#include "platform/windows.h"
#include "page_kit/input_dialog_view.h"
#include "page_kit/message_box.h"
#include "tweet/emoticon_table.h"
#include "views/border.h"
#include "views/controls/label.h"
#include "views/controls/textfield/native_textfield_wce.h"
#include "views/focus/focus_manager.h"
#include "views/screen_metrics.h"
#include "views/widget/widget.h"
#include "views/window/window.h"

namespace {

// The emoticon buttons, in the order the panel shows them.
const char16_t* const kEmoticonButtons[] = {
    u"emo_im_bad_smile",   u"emo_im_beyond_endurance", u"emo_im_big_smile",
    u"emo_im_cry",         u"emo_im_embarrassed",      u"emo_im_greeding",
    u"emo_im_i_have_no_idea", u"emo_im_just_out",      u"emo_im_misdoubt",
    u"emo_im_pretty_smile", u"emo_im_rockn_roll",      u"emo_im_shame",
    u"emo_im_sigh",        u"emo_im_smile",            u"emo_im_surprise",
    u"emo_im_the_devil",   u"emo_im_unbelievable",     u"emo_im_unhappy",
    u"emo_im_what",        u"emo_im_wicked",
};

// The normal and pushed backgrounds shared by the show_text, show_audio and emo_im bar buttons.
const char16_t kBarButtonImages[] =
    u"<normal>bottombar_bg_normal</normal><pushed>bottombar_bg_press</pushed>";

// The list takes all height the 40-pixel bottom bar leaves. The bar holds audio_view, shown first,
// and text_view, hidden until show_text is pressed. Below the bar is the hidden 140-pixel emoticon
// grid: 7 columns, so the 20 buttons fill rows of 7, 7 and 6. Above everything sits the hidden,
// centred 160x180 recording overlay. The ids here are the ones the constructor looks up and
// ButtonPressed compares.
std::u16string BuildLayout() {
  std::u16string emoticons;
  // Each emoticon button uses the same name as its id and its icon; InsertEmoticon matches that id
  // against EmoticonTable image names.
  for (const char16_t* name : kEmoticonButtons) {
    emoticons += std::u16string(u"<button id=\"") + name +
                 u"\" font_family=\"arial\" font_size=\"21\" font_weight=\"bold\""
                 u" color=\"#ffffff\" alignment=\"center\"><icon>" +
                 name + u"</icon></button>";
  }
  return std::u16string(
             u"<root layout=\"relative\" background=\"#E0E8EB\">"
             u"<view layout=\"vertical\" layout_width=\"fill_parent\""
             u" layout_height=\"fill_parent\">"
             u"<mlistview id=\"list\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
             u" layout_weight=\"1.0\"/>"
             u"<view layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"40\""
             u" background=\"@bottombar_bg_normal\">"
             u"<view id=\"audio_view\" layout=\"relative\" layout_width=\"fill_parent\""
             u" layout_height=\"fill_parent\">"
             u"<longpressbutton id=\"record_audio\" center_vertical=\"true\" pad_left=\"40\">"
             u"<icon>record_btn_normal</icon></longpressbutton>"
             u"<button id=\"show_text\" layout_width=\"40\" layout_height=\"fill_parent\">"
             u"<icon>basebar_ic_word</icon>") +
         kBarButtonImages +
         u"</button></view>"
         u"<view id=\"text_view\" visible=\"false\" layout=\"vertical\""
         u" layout_width=\"fill_parent\" layout_height=\"fill_parent\">"
         u"<view layout=\"horizontal_grid\" layout_width=\"fill_parent\""
         u" layout_height=\"fill_parent\">"
         u"<button id=\"show_audio\" layout_width=\"40\"><icon>basebar_ic_record</icon>" +
         kBarButtonImages +
         u"</button><button id=\"emo_im\" layout_width=\"40\"><icon>basebar_ic_face</icon>" +
         kBarButtonImages +
         u"</button>"
         u"<view layout=\"relative\" layout_width=\"fill_parent\" layout_height=\"fill_parent\""
         u" layout_weight=\"1.0\">"
         u"<view id=\"textfield_background\" layout=\"vertical\" background=\"#ffffff\""
         u" layout_width=\"fill_parent\" layout_height=\"31\" center_vertical=\"true\">"
         u"<textfield id=\"input\" display_tip=\"false\" layout_width=\"fill_parent\""
         u" layout_height=\"fill_parent\" pad_left=\"7\" pad_right=\"7\"/>"
         u"</view></view>"
         u"<button id=\"ok\" layout_width=\"40\"><icon>basebar_ic_send</icon>"
         u"<normal>topbar_bg</normal><pushed>topbar_ic_press</pushed></button>"
         u"</view></view></view>"
         u"<view id=\"emo_view\" visible=\"false\" layout=\"vertical\" background=\"#e5131313\""
         u" layout_width=\"fill_parent\" layout_height=\"140\">"
         u"<view layout=\"grid_layout\" column=\"7\" horizontal_alignment=\"fill\""
         u" layout_width=\"fill_parent\" layout_height=\"fill_parent\">" +
         emoticons +
         u"</view></view></view>"
         u"<view id=\"recording\" visible=\"false\" layout=\"relative\""
         u" layout_width=\"fill_parent\" layout_height=\"fill_parent\">"
         u"<view layout=\"relative\" layout_width=\"160\" layout_height=\"180\""
         u" background=\"#80000000\" center_vertical=\"true\" center_horizontal=\"true\">"
         u"<view layout=\"vertical\" layout_width=\"fill_parent\" layout_height=\"wrap_content\""
         u" center_vertical=\"true\" center_horizontal=\"true\">"
         u"<imageview id=\"sign\" layout_width=\"fill_parent\" layout_alignment=\"center\">"
         u"<image>record_picture_green</image></imageview>"
         u"<label id=\"recording_state\" layout_width=\"fill_parent\" alignment=\"center\""
         u" font_size=\"20\" font_color=\"#ffffff\" pad_top=\"15\"/>"
         u"</view></view></view>"
         u"</root>";
}

// The UI thread's loop, observed so that WillProcessMessage sees this thread's posted messages.
base::MessageLoopForUI* UiLoop() {
  return base::MessageLoopForUI::current();
}

// Fetches the service's latest page of one conversation on the progress
// overlay's worker, with a chat store of its own.
class RefreshTask : public base::Task {
 public:
  // `list` and `ok` point into RefreshFromService's locals, which it reads only after the progress
  // run has returned.
  RefreshTask(int64_t peer_uid, ChatMessageList* list, bool* ok)
      : peer_uid_(peer_uid), list_(list), ok_(ok) {}
  void Run() override {
    MsgManager manager;
    *ok_ = manager.FetchOlderMessages(list_, peer_uid_);
  }

 private:
  const int64_t peer_uid_;
  ChatMessageList* const list_;
  bool* const ok_;
};

// True when `path` holds a picture this screen can show.
bool DecodesAsPicture(const std::u16string& path) {
  SkBitmap bitmap;
  return layout::LoadBitmapFromFile(path, &bitmap);
}

}  // namespace

ConversationView::ConversationView(const std::u16string& conversation_id,
                                   const ChatMessageList& messages, Host* host,
                                   bool several_recipients)
    : host_(host),
      playback_(std::make_unique<VoicePlayback>()),
      manager_(std::make_unique<MsgManager>()),
      messages_(messages),
      conversation_id_(conversation_id),
      several_recipients_(several_recipients) {
  // Views created by the parser become children of this view, and scroll events from the list
  // reach OnScrollStopped through the drag listener set next.
  layout::ConfigParser parser(this);
  parser.drag_view_listener = this;
  if (!parser.Parse(BuildLayout())) {
    LOG(ERROR) << "parse fail";
    // On a parse failure every child pointer stays null and registered_ stays false. The early
    // `list_` checks in ButtonPressed and the observers then make the screen inert, and the
    // destructor skips unregistering.
    return;
  }
  recording_ = parser.GetViewById("recording");
  recording_state_ = static_cast<views::Label*>(parser.GetViewById("recording_state"));
  input_ = static_cast<views::Textfield*>(parser.GetViewById("input"));
  list_ = static_cast<layout::MListView*>(parser.GetViewById("list"));
  emo_view_ = parser.GetViewById("emo_view");
  textfield_background_ = parser.GetViewById("textfield_background");
  text_view_ = parser.GetViewById("text_view");
  audio_view_ = parser.GetViewById("audio_view");
  record_audio_ = static_cast<layout::LongPressButton*>(parser.GetViewById("record_audio"));

  // The textfield reports focus changes here, so the screen can shrink while the soft keyboard is
  // up.
  input_->SetController(this);
  textfield_background_->SetBorder(views::Border::CreateRoundedBorder());
  list_->set_provider(this);
  record_audio_->set_long_press_listener(this);
  // The recorder reports back through the VoiceRecorderDelegate methods and drives the record
  // button and the recording overlay given to it.
  recorder_ = std::make_unique<VoiceRecorder>(conversation_id_, this);
  recorder_->Attach(this, record_audio_, recording_, recording_state_);

  // The numeric peer id is used only by the refresh task.
  peer_uid_ = WideStringToInt64Value(conversation_id_);
  pump_ = MsgPump::GetInstance();
  pump_->AddObserver(this);
  UiLoop()->AddObserver(this);
  registered_ = true;
  // The list is loaded only when there are rows; an empty conversation waits for pump notices or a
  // history fetch.
  if (!messages_.empty()) list_->Reload();
}

ConversationView::~ConversationView() {
  // Unregisters only what the constructor registered; after a failed parse pump_ is still null.
  if (registered_) {
    pump_->RemoveObserver(this);
    UiLoop()->RemoveObserver(this);
  }
  // A clip being finished is waited for while the screen is whole; the
  // bubbles go before the playback mark they may hold.
  recorder_.reset();
  RemoveAllChildViews(true);
}

std::u16string ConversationView::TimeTextFor(const ChatMessage& message,
                                             const ChatMessage* above) {
  // With no row above (the top row) the time line is always produced.
  if (above && !ChatBubbleView::NeedsTimeText(message.time_send, above->time_send))
    return std::u16string();
  return ChatBubbleView::FormatTimeText(message.time_send);
}

void ConversationView::SendMyCard() {
  // A namecard carries no text and no file; the pump fills it from the type alone.
  if (!PassGuestNameCheck()) return;
  Send(std::u16string(), CHAT_FILE_NAMECARD, std::u16string());
}

void ConversationView::HideEmoticonPanel() {
  if (emo_view_) emo_view_->SetVisible(false);
  Layout();
}

HWND ConversationView::OwnerWindow() const {
  views::Widget* widget = GetWidget();
  return widget ? widget->GetNativeView() : nullptr;
}

int ConversationView::Ask(const std::u16string& text, UINT type) {
  return page_kit::ShowMessageBox(OwnerWindow(), text, std::u16string(), type);
}

bool ConversationView::IsFullScreen() {
  views::Window* window = GetWindow();
  return window && window->IsFullscreen();
}

// An empty id is refused first; otherwise the id is compared with the logged-in user's id as a
// decimal string.
bool ConversationView::RefuseConversation() {
  const char16_t* refusal = nullptr;
  if (conversation_id_.empty())
    refusal = u"该用户不合法，不能进行相关操作";
  else if (conversation_id_ == Int64ToWString(LoginService::GetInstance()->user_id()))
    refusal = u"不能对自己进行相关操作";
  if (!refusal) return false;
  Ask(refusal, MB_OK);
  return true;
}

bool ConversationView::PassGuestNameCheck() {
  LoginService* login = LoginService::GetInstance();
  // A user status of 3, or any non-empty real name, passes without a dialog.
  if (login->user_status() == 3 || !login->GetRealName().empty()) return true;
  // The peer sees the sender's name: a guest names themself first.
  return page_kit::RunInputDialog(OwnerWindow()) == IDOK;
}

void ConversationView::Send(const std::u16string& text, int32_t type,
                            const std::u16string& file_path) {
  // Each call takes a fresh id, so two sends of the same text are two separate messages.
  std::u16string id;
  MsgPump::NewMessageId(&id);
  pump_->SendMessage(conversation_id_, text, type, file_path, id);
}

void ConversationView::FinishCommand() {
  if (host_) host_->HideOperationMenu();
  Layout();
}

// The text bar and the audio bar are exclusive: exactly one is visible after this call.
void ConversationView::ShowBar(bool text_bar) {
  text_view_->SetVisible(text_bar);
  audio_view_->SetVisible(!text_bar);
}

// `list_` is null only after a failed parse. Playback waiting ends and focus is cleared before any
// dialog can open. RefuseConversation gates every button, bar toggles included. A branch that
// returns early skips FinishCommand, so the host's menu stays open.
void ConversationView::ButtonPressed(views::Button* sender, const views::Event& /*event*/) {
  if (!list_) return;
  playback_->EndWait();
  if (views::FocusManager* focus = GetFocusManager()) focus->ClearFocus();
  if (RefuseConversation()) return;
  const std::u16string id = sender->GetStringId();
  if (id == u"emo_im") {
    emo_view_->SetVisible(!emo_view_->IsVisible());
    Layout();
  } else if (id == u"ok") {
    input_->UpdateDisplayLabel();
    const std::u16string text = input_->text();
    // An empty input sends nothing and leaves the menu as it is.
    if (text.empty()) return;
    if (!PassGuestNameCheck()) return;
    Send(text, CHAT_FILE_TEXT, std::u16string());
    // The input is cleared only after the message has been handed to the pump.
    input_->SetText(std::u16string());
  } else if (id == u"attachment") {
    // Returns only when the guest check fails; a cancelled dialog still finishes the command.
    if (!SendChosenPicture()) return;
  } else if (InsertEmoticon(id)) {
  } else if (id == u"record_audio") {
  } else if (id == u"photograph") {
    if (!Photograph()) return;
  } else if (id == u"refresh") {
    ShowBar(false);
    input_->SetText(std::u16string());
    Layout();
    // With several recipients, refresh only resets the bar and the input; otherwise a failed or
    // cancelled fetch keeps the menu.
    if (!several_recipients_ && !RefreshFromService()) return;
  } else if (id == u"delete") {
    if (!DeleteConversation()) return;
  } else if (id == u"show_text") {
    ShowBar(true);
    Layout();
  } else if (id == u"show_audio") {
    emo_view_->SetVisible(false);
    ShowBar(false);
    Layout();
  }
  FinishCommand();
}

bool ConversationView::InsertEmoticon(const std::u16string& id) {
  // This is a linear scan of the emoticon table. The input receives the table's text for the
  // emoticon, not its image name, and focus returns to the input so typing can go on.
  for (int i = 0; i < EmoticonTableCount; ++i) {
    if (id != EmoticonTable[i].image_name) continue;
    input_->AppendText(EmoticonTable[i].text);
    input_->UpdateDisplayLabel();
    input_->RequestFocus();
    return true;
  }
  return false;
}

bool ConversationView::SendChosenPicture() {
  // Clearing the pending picture first means only a picture chosen in this call can be sent.
  pending_picture_.clear();
  char16_t file[MAX_PATH] = {};
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = OwnerWindow();
  // The filter is pairs of label and pattern, each ending in a NUL, with the string's own
  // terminator closing the list.
  ofn.lpstrFilter = u"jpg (*.jpg)\0*.jpg\0png (*.png)\0*.png\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  const bool full_screen = IsFullScreen();
  // The dialog needs the shell's bars while it shows.
  if (full_screen) SHFullScreen(OwnerWindow(), SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
  const BOOL chosen = GetOpenFileNameW(&ofn);
  if (full_screen) SHFullScreen(OwnerWindow(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  // A file that does not decode as a picture is dropped silently, and the call still returns true.
  if (chosen && DecodesAsPicture(file)) {
    pending_picture_ = file;
    Layout();
    SchedulePaint();
  }
  // False only when a guest declines to give a name; no choice or a bad file still returns true.
  if (!pending_picture_.empty()) {
    if (!PassGuestNameCheck()) return false;
    Send(std::u16string(), CHAT_FILE_PICTURE, pending_picture_);
  }
  return true;
}

bool ConversationView::Photograph() {
  pending_picture_.clear();
  // The start time is taken before the camera opens, so a photo written under another name can
  // still be found as newer than it.
  const base::Time started = base::Time::Now();
  const FilePath cache = Profile::GetInstance()->GetDataDir().Append(u"cache");
  if (!file_util::PathExists(cache)) file_util::CreateDirectory(cache);
  std::u16string id;
  MsgPump::NewMessageId(&id);
  // The file name uses its own fresh message id, separate from the id Send later gives the
  // message.
  const std::u16string name = id + u"_photo.jpg";
  const std::u16string folder = cache.ToWString();
  SHCAMERACAPTURE capture = {};
  capture.cbSize = sizeof(capture);
  capture.pszInitialDir = folder.c_str();
  capture.pszDefaultFileName = name.c_str();
  capture.StillQuality = CAMERACAPTURE_STILLQUALITY_DEFAULT;
  capture.VideoTypes = CAMERACAPTURE_VIDEOTYPE_ALL;
  capture.Mode = CAMERACAPTURE_MODE_STILL;
  const HRESULT result = SHCameraCapture(&capture);
  // The taskbar is hidden again after the camera closes, whatever its result.
  if (IsFullScreen()) SHFullScreen(OwnerWindow(), SHFS_HIDETASKBAR);
  if (result != S_OK) {
    LOG(INFO) << "camera capture fail";
    return false;
  }
  FilePath photo = cache.Append(name);
  // If the camera did not keep the suggested name, FindNewPhoto searches the cache folder with the
  // start time.
  if (!file_util::PathExists(photo) && !FindNewPhoto(cache, started, &photo)) {
    LOG(ERROR) << "camera capture file does't exist";
    return false;
  }
  if (DecodesAsPicture(photo.ToWString())) {
    pending_picture_ = photo.ToWString();
    Layout();
    SchedulePaint();
    if (IsFullScreen())
      SHFullScreen(OwnerWindow(), SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  }
  if (!pending_picture_.empty()) {
    if (!PassGuestNameCheck()) return false;
    Send(std::u16string(), CHAT_FILE_PICTURE, pending_picture_);
  }
  return true;
}

bool ConversationView::RefreshFromService() {
  ChatMessageList fetched;
  bool ok = false;
  // The task fetches with its own MsgManager; `progress.Run()` false means the run did not
  // complete, and `ok` false means the fetch failed.
  layout::TaskProgressView progress(new RefreshTask(peer_uid_, &fetched, &ok), this);
  if (!progress.Run() || !ok) return false;
  // An empty page leaves the shown list untouched and still counts as success.
  if (fetched.empty()) return true;
  // The page comes oldest first; the screen keeps its messages newest first.
  fetched.reverse();
  // The fetched page replaces the whole list; the previous rows are dropped with `fetched`.
  messages_.swap(fetched);
  ReloadList();
  SchedulePaint();
  // Posted without a window, to this thread; this screen's WillProcessMessage does not act on this
  // message.
  PostThreadMessageW(GetCurrentThreadId(), kMsgMessageListChanged, 0, 0);
  return true;
}

bool ConversationView::DeleteConversation() {
  // Any answer but OK deletes nothing and keeps the menu open.
  if (Ask(u"确定删除所有消息？", MB_OKCANCEL) != IDOK) return false;
  manager_->DeleteConversation(conversation_id_);
  messages_.clear();
  // The scroll is reset before reloading, so the empty list does not keep an offset from the old
  // rows.
  list_->ResetScroll();
  list_->Reload();
  SchedulePaint();
  PostThreadMessageW(GetCurrentThreadId(), kMsgMessageListChanged, 0, 0);
  return true;
}

void ConversationView::ContentsChanged(views::Textfield* /*sender*/,
                                       const std::u16string& /*new_contents*/) {}

void ConversationView::OnFocusGained(views::Textfield* /*sender*/, HWND /*losing*/) {
  // The full bounds are remembered so OnFocusLost can give the keyboard's room back.
  saved_bounds_ = GetBounds();
  int keyboard = 0;
  SIPINFO info = {};
  info.cbSize = sizeof(info);
  // The room taken is the soft keyboard's height plus the edit control's menu bar, if it has one.
  // With a saved height of 480, a keyboard of 160 and a bar of 26, the screen becomes 294 tall.
  if (SipGetInfo(&info)) keyboard = info.rcSipRect.bottom - info.rcSipRect.top;
  if (auto* edit = dynamic_cast<views::NativeTextfieldWce*>(input_->native_wrapper())) {
    RECT bar = {};
    if (edit->menu_bar() && GetWindowRect(edit->menu_bar(), &bar)) keyboard += bar.bottom - bar.top;
  }
  SetBounds(x(), y(), width(), saved_bounds_.height() - keyboard);
  emo_view_->SetVisible(false);
  if (host_) host_->HideOperationMenu();
  Layout();
}

void ConversationView::OnFocusLost(views::Textfield* /*sender*/, HWND /*gaining*/) {
  // Restores only when the bounds were saved and have actually changed since.
  if (!saved_bounds_.IsEmpty() && saved_bounds_ != GetBounds()) SetBoundsRect(saved_bounds_);
}

int ConversationView::GetCount() {
  return static_cast<int>(messages_.size());
}

const ChatMessage* ConversationView::MessageAtRow(int row) const {
  if (row < 0 || row >= static_cast<int>(messages_.size())) return nullptr;
  // messages_ is newest first, so the reverse iterator puts the oldest at row 0: for [C, B, A],
  // row 0 is A and row 2 is C.
  auto it = messages_.rbegin();
  std::advance(it, row);
  return &*it;
}

views::View* ConversationView::GetItemView(int index) {
  const ChatMessage* message = MessageAtRow(index);
  if (!message) return nullptr;
  // The pool holds only views given back by ReleaseItemView, which are the bubbles made here, so
  // the cast holds.
  auto* bubble = static_cast<ChatBubbleView*>(pool_.Take());
  if (!bubble) bubble = new ChatBubbleView;
  // Row index-1 is the row shown above; for row 0 it is null, so the top row always gets a time
  // line.
  bubble->SetMessage(*message, TimeTextFor(*message, MessageAtRow(index - 1)), this);
  return bubble;
}

void ConversationView::ReleaseItemView(views::View* view) {
  pool_.Recycle(view);
}

void ConversationView::ReloadList() {
  if (list_) list_->Reload();
}

void ConversationView::ScrollToEnd() {
  if (!list_) return;
  // The room is the screen height minus the scaled reserve. For a height of 400 and a scale of 1
  // it is 310; content 500 tall then scrolls by 190. Content that fits leaves the scroll alone.
  const int room = height() - views::ScaleForScreen(kBottomReserve);
  const int content = list_->GetContentHeight();
  if (content <= room) return;
  list_->ResetScroll();
  list_->ScrollBy(content - room);
  list_->Reload();
}

void ConversationView::DidChangeBounds(const gfx::Rect& /*previous*/,
                                       const gfx::Rect& /*current*/) {
  // After the keyboard shrinks or restores the screen, the newest row is brought back into view.
  Layout();
  ScrollToEnd();
  SchedulePaint();
}

void ConversationView::OnScrollStopped(int position) {
  // Only a stop at the very top pages back, and only with a known conversation and a row to page
  // from.
  if (position != kStoppedAtTop || conversation_id_.empty() || messages_.empty()) return;
  LoadOlderPage();
}

void ConversationView::LoadOlderPage() {
  ChatMessageList older;
  // messages_.back() is the oldest row shown; its rowid is where the stored page is read from.
  manager_->GetMessages(conversation_id_, messages_.back().rowid, &older);
  if (older.empty()) return;
  const int before = list_->GetContentHeight();
  // Older rows go to the back of the newest-first list, which is the top of the view.
  messages_.splice(messages_.end(), older);
  list_->Reload();
  // Scrolling by the growth in content height keeps the same rows under the user. If the height
  // was 600 before and 1000 after, the list scrolls by 400.
  list_->ScrollBy(list_->GetContentHeight() - before);
  list_->Reload();
  SchedulePaint();
}

void ConversationView::WillProcessMessage(const MSG& msg) {
  // Only thread messages (no window) are handled, and none after a failed parse.
  if (msg.hwnd || !list_) return;
  if (msg.message == kMsgHistoryFetched) {
    list_->ResetScroll();
    messages_.clear();
    // After a history fetch the list is rebuilt from the store, reading with rowid 0 rather than
    // from the oldest row shown, and scrolled to the newest row.
    manager_->GetMessages(conversation_id_, 0, &messages_);
    list_->Reload();
    ScrollToEnd();
    SchedulePaint();
  } else if (msg.message == kMsgDownloadFinished) {
    // A finished download only repaints the rows, so bubbles can show the downloaded media.
    ReloadList();
    SchedulePaint();
  }
}

void ConversationView::OnMessage(const ChatMessage& message) {
  // Notices for other conversations are ignored; the pump is shared by every screen.
  if (message.conversation_id != conversation_id_ || !list_) return;
  LOG(INFO) << "receiver_id:" << message.receiver_id << " url:" << WideToUTF8(message.file_path)
            << " state:" << message.state;
  for (ChatMessage& listed : messages_) {
    // Ids are the sender's own; another sender's id never reaches this row.
    if (listed.id != message.id || listed.sender_id != message.sender_id) continue;
    if (message.state == CHAT_STATE_RECEIVED) {
      // The echo of an own message: the broker routed it, also when its
      // wait was called over first; not past a refusal, though (the echo
      // came from the owner's own queue). A copy of a listed row is no news.
      if (listed.state != CHAT_STATE_SENDING && listed.state != CHAT_STATE_FAILED) return;
      listed.state = CHAT_STATE_SENT;
    } else if (listed.state == CHAT_STATE_READ ||
               (listed.state == CHAT_STATE_SENT && !IsFailedState(message.state))) {
      // Late notices; only the broker's refusal may follow the echo.
      return;
    } else {
      listed = message;
    }
    ReloadList();
    SchedulePaint();
    return;
  }
  // A message not yet listed is new: it goes to the front (newest), and the view scrolls to show
  // it.
  messages_.push_front(message);
  ReloadList();
  ScrollToEnd();
  SchedulePaint();
}

void ConversationView::OnReceipt(const RogerReceipt& receipt) {
  // Only read receipts matter. Every sent message in the receipt's conversation becomes read, and
  // the list reloads once for each changed row.
  if (receipt.state != CHAT_STATE_READ || !list_) return;
  for (ChatMessage& listed : messages_) {
    if (listed.conversation_id == receipt.peer && listed.state == CHAT_STATE_SENT) {
      listed.state = CHAT_STATE_READ;
      ReloadList();
    }
  }
  SchedulePaint();
}

void ConversationView::OnSendTimeout(const std::u16string& message_id) {
  if (!list_) return;
  for (ChatMessage& listed : messages_) {
    // Every listed message with that id turns failed; the list is reloaded even when none matched.
    if (listed.id == message_id) listed.state = CHAT_STATE_FAILED;
  }
  ReloadList();
  SchedulePaint();
}

void ConversationView::Pressed(layout::LongPressButton* /*button*/) {
  // Holding the record button starts the clip; releasing it, canceled or not, hands the stop to
  // the recorder.
  recorder_->StartRecording();
}

void ConversationView::Released(layout::LongPressButton* /*button*/, bool /*canceled*/) {
  recorder_->StopRecording();
}

VoicePlayback* ConversationView::GetVoicePlayback() {
  return playback_.get();
}

bool ConversationView::ConfirmResend() {
  if (views::FocusManager* focus = GetFocusManager()) focus->ClearFocus();
  // Focus is cleared first, so the input does not keep the keyboard up under the message box.
  return Ask(u"重发?", MB_OKCANCEL) == IDOK;
}

bool ConversationView::CheckGuestName() {
  return PassGuestNameCheck();
}

void ConversationView::SendVoiceMessage(const std::u16string& amr_path) {
  // A voice clip carries no text; only the recorded file's path goes with it.
  Send(std::u16string(), CHAT_FILE_VOICE, amr_path);
}

void ConversationView::ShowRecordingMessage(const std::u16string& text) {
  Ask(text, MB_OK);
}
