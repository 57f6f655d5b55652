// For the tests of pages: a child process that shows pages on the
// page stack of a full-screen window on the headless screen, over the
// program folder and the fake service its parent set up, and a script of
// steps (taps, typing, checks, saved screens) that runs on the UI loop's idle
// passes while the pages run, nested runs included.
#ifndef WUZO_PAGE_KIT_PAGE_TEST_UTIL_H_
#define WUZO_PAGE_KIT_PAGE_TEST_UTIL_H_

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <map>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "layout/draggable_view.h"
#include "layout/idle_message_loop.h"
#include "layout/page_stack_test_window.h"
#include "layout/task_progress_view.h"
#include "layout/view_animator.h"
#include "platform/display/screen.h"
#include "platform/shell/sip.h"
#include "platform/user/input.h"
#include "fake_service/reply.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"
#include "testing/signed_in_service_test.h"
#include "page_kit/message_box_view.h"
#include "page_kit/message_box_window.h"
#include "page_kit/page_message.h"
#include "page_kit/page_test_child.h"
#include "views/controls/button/button.h"
#include "views/controls/textfield/textfield.h"
#include "views/focus/focus_manager.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"
#include "views/screen_metrics.h"

namespace page_kit_testing {

// The first view under `view` of type T, or null.
template <class T>
T* FindView(views::View* view) {
  if (auto* found = dynamic_cast<T*>(view)) return found;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (T* found = FindView<T>(view->GetChildViewAt(i))) return found;
  return nullptr;
}

// The `n`-th text field under `view` (0 first), in tree order, or null.
inline views::Textfield* FindField(views::View* view, int n) {
  std::vector<views::Textfield*> fields;
  std::function<void(views::View*)> walk = [&](views::View* v) {
    if (auto* field = dynamic_cast<views::Textfield*>(v)) fields.push_back(field);
    for (int i = 0; i < v->GetChildViewCount(); ++i) walk(v->GetChildViewAt(i));
  };
  walk(view);
  return n < static_cast<int>(fields.size()) ? fields[n] : nullptr;
}

// Taps the middle of `view` with the pen.
inline void TapView(views::View* view) {
  gfx::Point centre(view->width() / 2, view->height() / 2);
  views::View::ConvertPointToScreen(view, &centre);
  platform::InjectPen(platform::PenAction::kDown, POINT{centre.x(), centre.y()});
  platform::InjectPen(platform::PenAction::kUp, POINT{centre.x(), centre.y()});
}

// Scrolls the kinetic scroll view that holds `view`, as a user's drag
// would, until the middle of `view` shows in it.
inline void BringIntoView(views::View* view) {
  views::View* parent = view->GetParent();
  while (parent && !dynamic_cast<layout::DraggableView*>(parent)) parent = parent->GetParent();
  auto* scroller = static_cast<layout::DraggableView*>(parent);
  if (!scroller) return;
  gfx::Point centre(view->width() / 2, view->height() / 2);
  views::View::ConvertPointToView(view, scroller, &centre);
  const int margin = view->height();
  int delta = 0;
  if (centre.y() + margin > scroller->height()) delta = scroller->height() - margin - centre.y();
  if (centre.y() < margin) delta = margin - centre.y();
  const int offset = scroller->scroll_offset();
  const int max_offset = scroller->GetMaxScrollOffset();
  if (offset - delta > max_offset) delta = offset - max_offset;
  if (offset - delta < 0) delta = offset;
  if (delta == 0) return;
  // What a drag by `delta` does.
  scroller->ScrollBy(-delta);
  scroller->LayoutContent(-scroller->scroll_offset());
  scroller->ScrollContent(delta);
  scroller->SchedulePaint();
}

// A page child (page_test_child.h), or one of its kinds as `Base`, with
// what the account pages need too: the theme pack of the program folder,
// and the login service made on this thread (it tells the thread that made
// it of changes). A child that hangs ends itself rather than outlive its
// test.
template <class Base>
class ScriptChildOf : public Base {
 public:
  explicit ScriptChildOf(const std::string& server_url) : Base(server_url) {
    alarm(60);
    Profile::GetInstance()->InitThemeProvider();
    LoginService::GetInstance();
    layout::RunPendingWork(this->loop());
  }
};
using ScriptChild = ScriptChildOf<PageChild>;

// Steps that run one per idle pass, each only while no slide runs and no
// loading overlay is the top page (its request still runs). A step returns
// true when done, false to be tried again when the loop next runs out of
// work. A failed check ends the script: Run then returns that check's code.
class PageScript : public layout::IdleHandler {
 public:
  using Step = std::function<bool()>;

  PageScript(PageChild* child, std::string out) : child_(child), out_(std::move(out)) {}

  void Add(Step step) { steps_.push_back(std::move(step)); }
  // Taps the button with string id `id` on the top page.
  void Tap(const std::u16string& id) {
    Add([this, id] {
      views::View* button = FindButton(top(), id);
      if (!button) return Fail(1000);
      BringIntoView(button);
      return true;
    });
    Add([this, id] {
      TapView(FindButton(top(), id));
      return true;
    });
  }
  // Taps the `n`-th text field of the top page and types `text` into it.
  void Type(int n, const std::u16string& text) {
    Add([this, n] {
      views::Textfield* field = FindField(top(), n);
      if (!field) return Fail(1001);
      BringIntoView(field);
      return true;
    });
    Add([this, n] {
      TapView(FindField(top(), n));
      return true;
    });
    Add([text] {
      platform::InjectText(text.c_str());
      return true;
    });
    // Done typing: the field lets the focus go and the keyboard leaves.
    Add([this] {
      if (views::FocusManager* focus = top()->GetFocusManager()) focus->ClearFocus();
      return true;
    });
  }
  // Fails with `code` unless `condition` holds.
  void Check(int code, std::function<bool()> condition) {
    Add([this, code, condition] { return condition() || Fail(code); });
  }
  // Waits until `condition` holds: it is looked at again each time the
  // loop has run out of work. A condition that never comes ends the child
  // by its alarm.
  void WaitFor(std::function<bool()> condition) { Add(std::move(condition)); }
  // Saves the screen as out/<name>-<w>x<h>.png.
  void Save(const std::string& name) {
    Add([this, name] { return SaveScreen(name) || Fail(1002); });
  }
  // With the soft keyboard up for either field of `page`'s login form, the
  // field and the "login" button show between the top bar and the keyboard
  // (CheckFieldOverKeyboard with `code` + n); each is saved as <name>-<n>.
  void CheckFormAboveKeyboard(std::function<views::View*()> page, const std::string& name,
                              int code) {
    for (int n : {0, 1})
      CheckFieldOverKeyboard(page, n, u"login", name + "-" + std::to_string(n), code + n);
  }

  // Taps the `n`-th field of `page` and, once the soft keyboard is up,
  // checks what its user needs to see (else fails with `code`): the field
  // shows between the top of its form (the scroll view that holds it, where
  // it was before the tap) and the keyboard; the form ends at the keyboard,
  // so every part of it can be scrolled into view; the form's button
  // `action` shows too when it fits there with the field, and when it does
  // not the field is at the form's top, the button as near as the field
  // allows. Saves the screen as <name>. Then runs each of `changes`, steps
  // that change the page while the field keeps the focus and the keyboard
  // stays up (a prompt shown or hidden, text typed, the page laid out
  // again): after each the same holds of the page as it now is (else
  // `code` + 20); saved as <name>-<i>. Once the
  // field lets the focus go the form is back where it was, scrolled to its
  // top, and the button at its place in the form: where it was before the
  // tap when there were no changes (else `code` + 10).
  void CheckFieldOverKeyboard(std::function<views::View*()> page, int n,
                              const std::u16string& action, const std::string& name, int code,
                              std::vector<Step> changes = {}) {
    auto form_of = [page, n]() -> layout::DraggableView* {
      views::View* form = FindField(page(), n)->GetParent();
      while (form && !dynamic_cast<layout::DraggableView*>(form)) form = form->GetParent();
      return static_cast<layout::DraggableView*>(form);
    };
    auto rest_form = std::make_shared<gfx::Rect>();
    auto rest_action = std::make_shared<gfx::Rect>();
    Add([=] {
      views::Textfield* field = FindField(page(), n);
      views::View* button = FindButton(page(), action);
      if (!field || !button || !form_of()) return Fail(1001);
      *rest_form = ScreenRect(form_of());
      *rest_action = ScreenRect(button);
      TapView(field);
      return true;
    });
    WaitFor([=] { return FindField(page(), n)->HasFocus(); });
    auto fits = [=](const std::string& shown) {
      return [=] {
        SIPINFO sip = {};
        sip.cbSize = sizeof(sip);
        if (!SipGetInfo(&sip) || !(sip.fdwFlags & SIPF_ON)) return false;
        const int top = rest_form->y();
        const int keyboard = sip.rcSipRect.top;
        const gfx::Rect form = ScreenRect(form_of());
        const gfx::Rect field = ScreenRect(FindField(page(), n));
        const gfx::Rect button = ScreenRect(FindButton(page(), action));
        std::fprintf(stderr,
                     "%s: keyboard top %d, form %d-%d (at rest from %d), field %d-%d, %s %d-%d\n",
                     shown.c_str(), keyboard, form.y(), form.bottom(), top, field.y(),
                     field.bottom(), WideToUTF8(action).c_str(), button.y(), button.bottom());
        const auto shows = [&](const gfx::Rect& r) {
          return r.y() >= top && r.bottom() <= keyboard;
        };
        const bool both_fit = std::max(field.bottom(), button.bottom()) -
                                  std::min(field.y(), button.y()) <= keyboard - top;
        return shows(field) && form.y() == top && form.bottom() <= keyboard &&
               (both_fit ? shows(button) : field.y() == top);
      };
    };
    Check(code, fits(name));
    Save(name);
    for (size_t i = 0; i < changes.size(); ++i) {
      const std::string changed = name + "-" + std::to_string(i + 1);
      Add(changes[i]);
      Check(code + 20, fits(changed));
      Save(changed);
    }
    // The button's place in the form's content, wherever the form is now.
    auto action_in_form = std::make_shared<gfx::Rect>();
    Add([=] {
      layout::DraggableView* form = form_of();
      *action_in_form = ScreenRect(FindButton(page(), action));
      action_in_form->Offset(0, form->scroll_offset() - ScreenRect(form).y());
      if (views::FocusManager* focus = page()->GetFocusManager()) focus->ClearFocus();
      return true;
    });
    Check(code + 10, [=] {
      layout::DraggableView* form = form_of();
      gfx::Rect at_rest = *action_in_form;
      at_rest.Offset(0, rest_form->y());
      const gfx::Rect button = ScreenRect(FindButton(page(), action));
      return ScreenRect(form) == *rest_form && form->scroll_offset() == 0 && button == at_rest &&
             (!changes.empty() || button == *rest_action);
    });
  }

  // Taps the `n`-th field of `page` (default: the top page), types `text`
  // into it and, the keyboard still up, checks that the field and the
  // button `action` show between the top of the field's form (its scroll
  // view, or the page) and the keyboard (else fails with `code`); saves the
  // screen as <name>. Then taps `action` once, as a user would, the
  // keyboard still up: what the tap must do is the caller's next check.
  void TapActionOverKeyboard(int n, const std::u16string& text, const std::u16string& action,
                             const std::string& name, int code,
                             std::function<views::View*()> page = nullptr) {
    if (!page) page = [this] { return top(); };
    Add([=] {
      views::Textfield* field = FindField(page(), n);
      if (!field) return Fail(1001);
      TapView(field);
      return true;
    });
    Add([=] {
      if (!FindField(page(), n)->HasFocus()) return false;
      if (!text.empty()) platform::InjectText(text.c_str());
      return true;
    });
    Check(code, [=] {
      SIPINFO sip = {};
      sip.cbSize = sizeof(sip);
      if (!SipGetInfo(&sip) || !(sip.fdwFlags & SIPF_ON)) return false;
      views::Textfield* field_view = FindField(page(), n);
      views::View* form = field_view->GetParent();
      while (form && !dynamic_cast<layout::DraggableView*>(form)) form = form->GetParent();
      const gfx::Rect top = ScreenRect(form ? form : page());
      const gfx::Rect button = ScreenRect(FindButton(page(), action));
      const gfx::Rect field = ScreenRect(field_view);
      std::fprintf(stderr, "keyboard top %d, form top %d, field %d-%d, action %d-%d\n",
                   static_cast<int>(sip.rcSipRect.top), top.y(), field.y(), field.bottom(),
                   button.y(), button.bottom());
      return button.bottom() <= sip.rcSipRect.top && field.y() >= top.y() &&
             field.bottom() <= sip.rcSipRect.top;
    });
    Save(name);
    Add([=] {
      TapView(FindButton(page(), action));
      return true;
    });
  }
  static gfx::Rect ScreenRect(views::View* view) {
    gfx::Point origin;
    views::View::ConvertPointToScreen(view, &origin);
    return gfx::Rect(origin.x(), origin.y(), view->width(), view->height());
  }

  // Runs the loop until every step has run (or one failed); 0 or the code.
  int Run() {
    child_->loop()->AddIdleHandler(this);
    child_->loop()->Run();
    child_->loop()->RemoveIdleHandler(this);
    return failure_;
  }

  // The top page; null once the window with the page stack is gone.
  views::View* top() const {
    layout::NavigationView* navigation = child_->navigation();
    return navigation ? navigation->GetTopView() : nullptr;
  }

  // Follows the pages' message boxes: each text is added to `*texts`, and
  // the box is answered with a tap on its OK button once it shows. The
  // first box of a text named in `screens` is saved under that name.
  void AnswerMessages(std::vector<std::u16string>* texts,
                      std::map<std::u16string, std::string> screens = {}) {
    texts_ = texts;
    screens_ = std::move(screens);
    page_kit::SetPageMessageObserver([this](const std::u16string& text) {
      texts_->push_back(text);
      auto screen = screens_.find(text);
      std::string name = screen == screens_.end() ? std::string() : screen->second;
      if (screen != screens_.end()) screens_.erase(screen);
      // Queued before the box opens, run by the box's own loop.
      answers_.Post([this, name] { AnswerOpenBox(name); });
    });
  }
  // Ends the script from inside a step with `code`; returns false.
  bool Abort(int code) { return Fail(code); }

  // layout::IdleHandler:
  bool OnIdle() override {
    if (failure_ && !done_) Finish();
    if (done_) {
      // Ends every run still open, the innermost first, down to Run's own.
      child_->loop()->Quit();
      return false;
    }
    // A slide or a request still runs: its end wakes the loop, which comes
    // back here once it is idle again.
    if (layout::IsViewAnimationRunning() || dynamic_cast<layout::TaskProgressView*>(top()))
      return false;
    if (next_ >= steps_.size()) {
      Finish();
      return false;
    }
    if (std::getenv("WUZO_PAGE_SCRIPT_TRACE"))
      std::fprintf(stderr, "page script: step %zu on %s, depth %d\n", next_,
                   top() ? typeid(*top()).name() : "-", child_->loop()->run_depth());
    if (!steps_[next_]()) {
      // Failed, or waiting: what it waits for wakes the loop.
      if (failure_) Finish();
      return false;
    }
    if (std::getenv("WUZO_PAGE_SCRIPT_TRACE"))
      std::fprintf(stderr, "page script: step %zu done\n", next_);
    ++next_;
    return true;
  }

 private:
  bool Fail(int code) {
    failure_ = code;
    std::fprintf(stderr, "page script: step %zu failed with %d\n", next_, code);
    return false;
  }
  void Finish() {
    done_ = true;
    child_->loop()->Quit();
  }

  void AnswerOpenBox(const std::string& screen) {
    auto* dialog = dynamic_cast<page_kit::MessageBoxWindow*>(
        views::GetWidgetWinFromWindow(GetForegroundWindow()));
    page_kit::MessageBoxView* box =
        dialog ? FindView<page_kit::MessageBoxView>(dialog->GetRootView()) : nullptr;
    if (!box) {
      Fail(1003);
      return;
    }
    if (!screen.empty()) {
      platform::RunUntilIdle();
      SaveScreen(screen);
    }
    TapView(box->GetViewByLayoutId("ok2"));
  }
  bool SaveScreen(const std::string& name) {
    const std::string path = out_ + "/" + name + "-" + std::to_string(platform::ScreenWidth()) +
                             "x" + std::to_string(platform::ScreenHeight()) + ".png";
    return platform::SaveScreenPng(path);
  }

  PageChild* child_;
  const std::string out_;
  std::vector<std::u16string>* texts_ = nullptr;
  std::map<std::u16string, std::string> screens_;
  layout::WindowMessageRunner answers_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  int failure_ = 0;
  bool done_ = false;
};

// The parent's side: a fresh program folder with its databases and the
// default theme pack, and a fake service with one registered account; the
// page children run in that folder on a screen of either size.
class PageProcessTest : public wuzo_testing::ProgramFolderTest {
 public:
  static constexpr char kMobile[] = "13800000001";
  static constexpr char kPassword[] = "secret1";
  static constexpr int64_t kUid = 42;
  static constexpr char kGuestToken[] = "guest-token";
  static constexpr int64_t kGuestUid = 77;

 protected:

  // Empties the folder and installs fresh databases and the theme pack.
  static testing::AssertionResult ResetPageFolder() {
    testing::AssertionResult reset = ResetFolder();
    if (!reset) return reset;
    std::error_code error;
    std::filesystem::copy_file(WUZO_THEME_PACK_PATH, Folder() + "/theme.zip", error);
    if (error) return testing::AssertionFailure() << error.message();
    return testing::AssertionSuccess();
  }

  void SetUp() override {
    ASSERT_TRUE(ResetPageFolder());
    fake_service::FakeServiceOptions options;
    options.consumer_key = wuzo_testing::SignedInServiceTest::kConsumerKey;
    options.consumer_secret = wuzo_testing::SignedInServiceTest::kConsumerSecret;
    service_ = std::make_unique<fake_service::FakeService>(options);
    ASSERT_TRUE(service_->Start());
    fake_service::Account owner;
    owner.mobile = kMobile;
    owner.password = kPassword;
    owner.uid = kUid;
    owner.name = "张三";
    owner.token = "owner-token";
    owner.token_secret = "owner-secret";
    owner.qname = "q42";
    service_->AddAccount(owner);
  }
  void TearDown() override {
    if (service_) service_->Stop();
  }

  // The service makes guest accounts for this device: guest 77.
  void ServeGuestAccount() {
    fake_service::Account guest;
    guest.uid = kGuestUid;
    guest.mobile = "guest";
    guest.token = kGuestToken;
    guest.token_secret = "guest-secret";
    guest.qname = "q77";
    service_->AddAccount(guest);
    service_->SetReplies("register/exp.json",
                         {fake_service::Reply::Json(200, {{"uid", kGuestUid},
                                                          {"name", ""},
                                                          {"oauth_token", kGuestToken},
                                                          {"oauth_token_secret", "guest-secret"},
                                                          {"qname", "q77"}})});
  }

  // Runs child `name` with (out, server URL, `args`...) on a `screen`
  // ("240x320" or "480x800"); its exit code.
  int RunPage(const std::string& name, const std::string& out, const char* screen,
              std::vector<std::string> args = {},
              std::vector<std::pair<std::string, std::string>> env = {}) {
    args.insert(args.begin(), {out, service_->ServerUrl()});
    env.push_back({"WUZO_SCREEN", screen});
    env.push_back({"WUZO_PROGRAM_DIR", Folder()});
    return wuzo_testing::RunChild(name, args, env);
  }

  // Runs child `name` with `args` on each screen over a fresh program
  // folder, expecting 0, and keeps its screens with `keep_prefix`.
  void RunPageOnBothScreens(const std::string& name, const std::vector<std::string>& args,
                            const std::string& keep_prefix,
                            const std::vector<std::pair<std::string, std::string>>& env = {}) {
    for (const char* screen : {"240x320", "480x800"}) {
      SCOPED_TRACE(screen);
      ASSERT_TRUE(ResetPageFolder());
      platform::ScopedTestFolder out;
      EXPECT_EQ(0, RunPage(name, out.Native(), screen, args, env));
      Keep(out.Native(), keep_prefix);
    }
  }

  // Copies the screens saved in `out` where WUZO_KEEP_SCREEN_PNG says.
  static void Keep(const std::string& out, const std::string& prefix) {
    const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG");
    if (!keep) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
      if (entry.path().extension() != ".png") continue;
      std::filesystem::copy_file(entry.path(),
                                 std::string(keep) + "/" + prefix + entry.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing, error);
    }
  }

  std::unique_ptr<fake_service::FakeService> service_;
};

}  // namespace page_kit_testing

#endif  // WUZO_PAGE_KIT_PAGE_TEST_UTIL_H_
