// The program started again and again on one phone, as its user does day
// after day: every start, the first one (which shows the first-run window
// before the main window) and each later one, logged out or logged in,
// places the main window below the phone's task bar, so the pages' top bars
// show whole. The program runs from its entry in a child process on the
// headless screen, driven as a user drives it, at each screen size.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "base/at_exit.h"
#include "demo/demo_driver.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "layout/test_views.h"
#include "screens/msg/message_view.h"
#include "platform/display/screen.h"
#include "platform/shell/shell.h"
#include "platform/storage/file_test_support.h"
#include "platform/user/window.h"
#include "shell/app_entry.h"
#include "shell/login_view.h"
#include "shell/stage_windows.h"
#include "testing/child_process.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"

namespace {

using demo::Driver;
using demo::FindShown;
using Result = Driver::Result;

// The button `id` under `view` while it shows, or null.
views::View* ShownButton(views::View* view, const std::u16string& id) {
  return view ? Driver::Shown(layout::FindButtonById(view, id)) : nullptr;
}

// What one start showed, as the line "first_run=F window=L,T,R,B bar=H
// top=Y": whether it was the first start, the foreground window's rectangle,
// the task bar's height and the screen y of the shown page's top bar.
std::string Facts(bool first_run, views::View* top_bar) {
  RECT window{};
  GetWindowRect(GetForegroundWindow(), &window);
  gfx::Point origin;
  views::View::ConvertPointToScreen(top_bar, &origin);
  char line[160];
  std::snprintf(line, sizeof(line), "first_run=%d window=%ld,%ld,%ld,%ld bar=%d top=%d",
                first_run ? 1 : 0, static_cast<long>(window.left), static_cast<long>(window.top),
                static_cast<long>(window.right), static_cast<long>(window.bottom),
                platform::shell::TaskBarHeight(), origin.y());
  return line;
}

// argv: out, the start's name, "logged_in" or "logged_out". Runs the
// program; writes the start's facts to out/<name>.txt and saves what it
// shows as out/<name>_<page>-WxH.png.
WUZO_CHILD_MAIN(program_start) {
  if (argc != 4) return 2;
  const std::string out = argv[1];
  const std::string name = argv[2];
  const bool logged_in = std::string(argv[3]) == "logged_in";
  bool first_run;
  {
    // The settings as the program finds them at its start.
    base::AtExitManager settings;
    first_run = shell::IsFirstRun();
    if (logged_in) wuzo_testing::SaveLogin(u"token", u"secret");
  }
  Driver driver(out);
  std::string facts;
  if (logged_in) {
    driver.Add("message page", [&] {
      auto* page = FindShown<MessageView>(Driver::ForegroundRoot());
      views::View* settings = ShownButton(page, u"setting_view");
      if (!settings) return Result::kWait;
      facts = Facts(first_run, settings->GetParent());
      if (!driver.Save(name + "_message_list")) return driver.Fail("cannot save");
      return Result::kDone;
    });
  } else {
    driver.Add("login page", [&] {
      auto* page = FindShown<shell::LoginView>(Driver::ForegroundRoot());
      views::View* show_login = ShownButton(page, u"show_login");
      if (!show_login) return Result::kWait;
      if (!driver.Save(name + "_welcome")) return driver.Fail("cannot save");
      Driver::Tap(show_login);
      return Result::kDone;
    });
    driver.Add("login form", [&] {
      auto* page = FindShown<shell::LoginView>(Driver::ForegroundRoot());
      views::View* back = ShownButton(page, u"back");
      if (!back) return Result::kWait;
      facts = Facts(first_run, back->GetParent());
      if (!driver.Save(name + "_login_form")) return driver.Fail("cannot save");
      return Result::kDone;
    });
  }
  driver.Start([&](const std::string& failure) {
    if (!failure.empty()) std::fprintf(stderr, "the start stopped at %s\n", failure.c_str());
    std::ofstream(out + "/" + name + ".txt") << facts << "\n";
    std::fflush(stderr);
    _exit(failure.empty() ? 0 : 3);
  });
  const char16_t* const args[] = {u"wuzo", nullptr};
  shell::WuzoMain(1, args);
  std::fprintf(stderr, "the program ended before the start was seen\n");
  return 4;
}

class LaterStartTest : public wuzo_testing::ProgramFolderTest {};

TEST_F(LaterStartTest, EveryStartPlacesThePagesBelowTheTaskBar) {
  const struct {
    const char* name;
    const char* login;
    int first_run;
  } kStarts[] = {
      {"first", "logged_out", 1},
      {"second", "logged_out", 0},
      {"third", "logged_in", 0},
  };
  for (const layout::ScreenCase& screen : layout::kScreenCases) {
    SCOPED_TRACE(screen.screen);
    ASSERT_TRUE(ResetFolder());
    std::error_code error;
    std::filesystem::copy_file(WUZO_THEME_PACK_PATH, Folder() + "/theme.zip", error);
    ASSERT_FALSE(error) << error.message();
    platform::ScopedTestFolder out;
    const int bar = screen.scale * 26;
    char expected_window[64];
    std::snprintf(expected_window, sizeof(expected_window), "window=0,%d,%d,%d", bar,
                  screen.width, screen.height);
    for (const auto& start : kStarts) {
      SCOPED_TRACE(start.name);
      // The driver ends a start whose screen does not come.
      ASSERT_EQ(0, wuzo_testing::RunChild(
                       "program_start", {out.Native(), start.name, start.login},
                       {{"WUZO_PROGRAM_DIR", Folder()}, {"WUZO_SCREEN", screen.screen}}));
      std::ifstream in(out.Native(std::string(start.name) + ".txt"));
      std::string facts;
      std::getline(in, facts);
      EXPECT_EQ("first_run=" + std::to_string(start.first_run) + " " + expected_window +
                    " bar=" + std::to_string(bar) + " top=" + std::to_string(bar),
                facts);
      const std::string page = std::string(start.name) +
                               (std::string(start.login) == "logged_in" ? "_message_list"
                                                                        : "_login_form");
      SkBitmap shot;
      const std::string file = page + "-" + screen.screen + ".png";
      EXPECT_TRUE(layout::ReadSavedScreen(out, file, "start_" + file, &shot)) << file;
    }
  }
}

}  // namespace
