// For screen tests of the program's pages, run in a child process of the
// test program on the headless screen of one size (WUZO_SCREEN) with the
// program folder of the parent's fixture: the screen metrics, the resources,
// the client pointed at the parent's fake service, the UI loop and a
// full-screen window with a page stack. Pages are pushed on it, tapped with
// injected pen input and saved as "<name>-<W>x<H>.png".
#ifndef WUZO_PAGE_KIT_PAGE_TEST_CHILD_H_
#define WUZO_PAGE_KIT_PAGE_TEST_CHILD_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app/resource_bundle_test_util.h"
#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/test_tasks.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/contact_test_util.h"
#include "fake_service/contact_endpoints.h"
#include "gtest/gtest.h"
#include "layout/idle_message_loop.h"
#include "layout/list_view.h"
#include "layout/navigation_view.h"
#include "layout/page_stack_test_window.h"
#include "layout/screen_test_util.h"
#include "layout/view_animator.h"
#include "msg/msg_test_support.h"
#include "platform/kernel/clock.h"
#include "platform/display/screen.h"
#include "platform/user/input.h"
#include "page_kit/subsystem_account_hooks.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/signed_in_service_test.h"
#include "views/background.h"
#include "views/controls/button/button.h"
#include "platform/storage/file_test_support.h"
#include "views/screen_metrics.h"
#include "views/window/window_win.h"

namespace page_kit_testing {

// Where a child saves its screen `name` in `out`: "`out`/`name`-WxH.png".
inline std::string ScreenPng(const std::string& out, const std::string& name) {
  return out + "/" + name + "-" + std::to_string(platform::ScreenWidth()) + "x" +
         std::to_string(platform::ScreenHeight()) + ".png";
}

// The button below `view` whose string id is `id`, or null.
inline views::Button* FindButton(views::View* view, const std::u16string& id) {
  if (auto* button = dynamic_cast<views::Button*>(view))
    if (button->GetStringId() == id) return button;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (views::Button* found = FindButton(view->GetChildViewAt(i), id)) return found;
  return nullptr;
}

// Taps the middle of `view` with the pen and runs what the tap caused.
inline void Tap(views::View* view) {
  gfx::Point centre(view->width() / 2, view->height() / 2);
  views::View::ConvertPointToScreen(view, &centre);
  platform::InjectPen(platform::PenAction::kDown, {centre.x(), centre.y()});
  platform::InjectPen(platform::PenAction::kUp, {centre.x(), centre.y()});
  platform::RunUntilIdle();
}

// Quits the loop once no slide runs, or once five seconds have passed (the
// slide's frame timer wakes the loop meanwhile).
class AnimationEndWatch : public layout::IdleHandler {
 public:
  bool OnIdle() override {
    if (!layout::IsViewAnimationRunning() || GetTickCount() - start_ > 5000)
      base::MessageLoop::current()->Quit();
    return false;
  }

 private:
  const DWORD start_ = GetTickCount();
};

// Taps the row of `list` that shows `name`, a third of the way across (clear
// of a suffix list's right-hand end); false when no row shows it.
inline bool TapListRow(layout::ListView* list, const std::u16string& name) {
  std::vector<layout::ContactListItem> rows;
  list->model()->GetItems(0, list->model()->GetCount(), &rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].display_name != name) continue;
    gfx::Point point(list->width() / 3,
                     static_cast<int>(i) * list->row_height() + list->row_height() / 2);
    views::View::ConvertPointToScreen(list, &point);
    platform::InjectPen(platform::PenAction::kDown, {point.x(), point.y()});
    platform::InjectPen(platform::PenAction::kUp, {point.x(), point.y()});
    platform::RunUntilIdle();
    return true;
  }
  return false;
}

// The child side. `server_url` is the parent's fake service; empty leaves
// the client unconfigured.
class PageChild {
 public:
  explicit PageChild(const std::string& server_url) : PageChild(server_url, nullptr) {}
  ~PageChild() {
    window_.reset();
    if (main_window_ && IsWindow(main_hwnd_)) {
      views::SetCurrentTopWindow(nullptr);
      main_window_->CloseNow();
    }
    platform::RunUntilIdle();
  }

  // Null once the main window is gone: its "quit" closes it with its pages
  // while the loop that ran the tap still runs.
  layout::NavigationView* navigation() const {
    return main_window_ && !IsWindow(main_hwnd_) ? nullptr : navigation_;
  }
  // The window whose native handle owns the pages' message boxes.
  HWND hwnd() const {
    return main_window_ ? main_window_->GetNativeWindow() : window_->hwnd();
  }
  layout::IdleMessageLoop* loop() { return &loop_; }

  // Pushes `page` without the slide and runs until the screen is quiet.
  void Push(views::View* page) {
    navigation()->PushView(page, false);
    Settle();
  }
  // Runs tasks, messages and idle handlers until nothing is left.
  void Settle() {
    platform::RunUntilIdle();
    layout::RunPendingWork(&loop_);
    platform::RunUntilIdle();
  }
  // Runs the loop until the running slide, if any, has shown its last frame
  // (at most about five seconds).
  void FinishAnimations() {
    if (layout::IsViewAnimationRunning()) {
      AnimationEndWatch watch;
      loop_.AddIdleHandler(&watch);
      loop_.Run();
      loop_.RemoveIdleHandler(&watch);
    }
    Settle();
  }
  // Logs out once the main page's history fetch, started at the login, has
  // ended: it would otherwise reach the service with the emptied token.
  void LogOutAfterHistoryFetch() {
    msg_testing::RunLoopUntil(&loop_, [] {
      return !(LoginService::GetInstance()->GetStateFlags() & LoginService::BUSY_HISTORY_FETCH);
    });
    LoginService::GetInstance()->Logout();
  }
  // Saves the screen as `out`/`name`-WxH.png.
  bool Save(const std::string& out, const std::string& name) {
    Settle();
    return platform::SaveScreenPng(ScreenPng(out, name));
  }

 protected:
  // A window of the program's own that holds the pages instead of the plain
  // one, and its page stack. The child closes the window when it ends.
  struct MainWindow {
    views::WindowWin* window = nullptr;
    layout::NavigationView* navigation = nullptr;
  };
  // With `make_main_window`, the pages go on the window it makes (shown and
  // made the current top window) instead of a plain window with a page stack.
  PageChild(const std::string& server_url, MainWindow (*make_main_window)()) {
    // As the program does first, in every mode.
    page_kit::RegisterSubsystemAccountHooks();
    views::InitScreenMetrics();
    EnsureResourceBundleForTesting();
    if (!server_url.empty()) {
      wuzo_testing::ConfigureClient(wuzo_testing::SignedInServiceTest::kConsumerKey,
                                    wuzo_testing::SignedInServiceTest::kConsumerSecret,
                                    server_url, "");
      // The saved login is restored on the UI thread, as at a program start.
      LoginService::GetInstance();
    }
    if (make_main_window) {
      const MainWindow main = make_main_window();
      main_window_ = main.window;
      main_hwnd_ = main_window_->GetNativeWindow();
      navigation_ = main.navigation;
    } else {
      window_ = std::make_unique<layout::PageStackTestWindow>();
      // What the main window shows behind its pages.
      window_->contents()->SetBackground(views::Background::CreateSolidBackground(0xFFF2F3F4));
      navigation_ = window_->navigation();
    }
    platform::RunUntilIdle();
  }

 private:
  base::AtExitManager at_exit_;
  layout::IdleMessageLoop loop_;
  std::unique_ptr<layout::PageStackTestWindow> window_;
  views::WindowWin* main_window_ = nullptr;
  HWND main_hwnd_ = nullptr;
  layout::NavigationView* navigation_ = nullptr;
};

// The parent side.

// Copies a saved screen to $WUZO_KEEP_SCREEN_PNG, when set, for looking at.
inline void KeepScreen(const std::string& png, const std::string& prefix) {
  const char* keep = std::getenv("WUZO_KEEP_SCREEN_PNG");
  if (!keep) return;
  std::error_code error;
  std::filesystem::copy_file(
      png, std::string(keep) + "/" + prefix + std::filesystem::path(png).filename().string(),
      std::filesystem::copy_options::overwrite_existing, error);
}

// Puts the default theme pack into the program folder `folder`.
inline testing::AssertionResult InstallThemePack(const std::string& folder) {
  std::error_code error;
  std::filesystem::copy_file(WUZO_THEME_PACK_PATH, folder + "/theme.zip",
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) return testing::AssertionFailure() << error.message();
  return testing::AssertionSuccess();
}

// Runs child `name` with `args` (the first one the output folder `out`) on
// a `screen` of program folder `folder`; returns the lines of the facts it
// wrote to `out`/facts.txt.
inline std::vector<std::string> RunPageChild(const std::string& name,
                                             const std::vector<std::string>& args,
                                             const char* screen, const std::string& folder,
                                             const platform::ScopedTestFolder& out) {
  EXPECT_EQ(0, wuzo_testing::RunChild(name, args,
                                      {{"WUZO_SCREEN", screen}, {"WUZO_PROGRAM_DIR", folder}}))
      << name;
  std::ifstream in(out.Native("facts.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Expects `out` to hold "<name>-<screen>.png" for each name, and keeps them.
inline void ExpectScreens(const platform::ScopedTestFolder& out,
                          const std::vector<std::string>& names, const char* screen) {
  for (const std::string& name : names) {
    const std::string png = out.Native(name + "-" + screen + ".png");
    EXPECT_TRUE(std::filesystem::exists(png)) << name;
    KeepScreen(png, "");
  }
}

// The parent side of a page test: a signed-in phone (its program folder
// and the fake service) with the default theme pack and the service's
// contact paths, and the run of the page's child on one screen.
class PageTest : public wuzo_testing::SignedInServiceTest {
 protected:
  // `child` is the child entry Run starts.
  explicit PageTest(const char* child) : child_(child) {}

  void SetUp() override {
    SignedInServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(InstallThemePack(Folder()));
    endpoints_.Install(service_.get());
  }

  // A contact row with one mobile number (none when empty) and `uid`.
  static void AddContact(const char16_t* last, const char16_t* first, const char16_t* mobile,
                         int64_t uid) {
    ContactWithData contact = contact_testing::Person(last, first, mobile);
    contact.uid_ = uid;
    ASSERT_GT(contact::ContactManagerSqlite(false, true).AddContact(&contact), 0);
  }

  // The child run with (out, the service's URL, `script`) on `c`'s screen.
  std::vector<std::string> Run(const std::string& script, const layout::ScreenCase& c,
                               const platform::ScopedTestFolder& out) {
    return RunPageChild(child_, {out.Native(), service_->ServerUrl(), script}, c.screen, Folder(),
                        out);
  }

  fake_service::ContactEndpoints endpoints_;

 private:
  const char* child_;
};

}  // namespace page_kit_testing

#endif  // WUZO_PAGE_KIT_PAGE_TEST_CHILD_H_
