// For the chat screens' tests: a screen built in a child process on the
// headless screen of each size, from a fresh program folder with the default
// theme pack, saved as "<name>-<W>x<H>.png" and read back here; finding views
// and answering message boxes.
#ifndef WUZO_MSG_UI_SCREEN_CHILD_TEST_H_
#define WUZO_MSG_UI_SCREEN_CHILD_TEST_H_

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "testing/child_process.h"
#include "layout/page_stack_test_window.h"
#include "shell/message_box_view.h"
#include "shell/page_test_child.h"
#include "testing/program_folder_test.h"
#include "views/controls/label.h"
#include "views/widget/root_view.h"
#include "views/widget/widget_win.h"
#include "views/view.h"

namespace msg_ui_testing {

// The first view of type T in the tree under `view` (itself included).
template <class T>
T* FindView(views::View* view) {
  if (auto* found = dynamic_cast<T*>(view)) return found;
  for (int i = 0; i < view->GetChildViewCount(); ++i)
    if (T* found = FindView<T>(view->GetChildViewAt(i))) return found;
  return nullptr;
}

// Whether some pixel of `shot` shows `colour`.
inline bool ShowsColour(const SkBitmap& shot, SkColor colour) {
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (layout::NearColour(*shot.getAddr32(x, y), colour)) return true;
  return false;
}

// Answers the next message box with its button `button` ("ok", "ok2" or
// "cancel") once the box's own loop runs, keeping the box's text.
inline void AnswerNextBox(layout::WindowMessageRunner* runner, const std::string& button,
                          std::u16string* text) {
  runner->Post([button, text] {
    views::WidgetWin* widget = views::GetWidgetWinFromWindow(GetForegroundWindow());
    auto* box = widget ? FindView<shell::MessageBoxView>(widget->GetRootView())
                       : nullptr;
    if (!box) return;
    *text = static_cast<views::Label*>(box->GetViewByLayoutId("prompt"))->GetText();
    shell_testing::Tap(box->GetViewByLayoutId(button));
  });
}

class ScreenChildTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // Runs child `child` (argv: the output folder) at each screen size and
  // hands each screen it saved under one of `names` to `check`.
  void ExpectScreens(const std::string& child, const std::vector<std::string>& names,
                     const std::function<void(const layout::ScreenCase&, const std::string& name,
                                              const SkBitmap&)>& check) {
    for (const layout::ScreenCase& screen : layout::kScreenCases) {
      SCOPED_TRACE(screen.screen);
      // Each size starts from a fresh phone.
      ASSERT_TRUE(ResetFolder());
      std::error_code error;
      std::filesystem::copy_file(WUZO_THEME_PACK_PATH, Folder() + "/theme.zip", error);
      ASSERT_FALSE(error) << error.message();
      platform::ScopedTestFolder out;
      ASSERT_EQ(0, wuzo_testing::RunChild(child, {out.Native()},
                                          {{"WUZO_SCREEN", screen.screen},
                                           {"WUZO_PROGRAM_DIR", Folder()}}));
      for (const std::string& name : names) {
        SkBitmap shot;
        const std::string file = name + "-" + screen.screen + ".png";
        ASSERT_TRUE(layout::ReadSavedScreen(out, file, file, &shot));
        EXPECT_EQ(screen.width, shot.width());
        EXPECT_EQ(screen.height, shot.height());
        check(screen, name, shot);
      }
    }
  }
};

}  // namespace msg_ui_testing

#endif  // WUZO_MSG_UI_SCREEN_CHILD_TEST_H_
