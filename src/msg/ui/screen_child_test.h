// For the chat screens' picture tests: a screen built in a child process on
// the headless screen of each size, from a fresh program folder with the
// default theme pack, saved as "<name>-<W>x<H>.png" and read back here.
#ifndef WUZO_MSG_UI_SCREEN_CHILD_TEST_H_
#define WUZO_MSG_UI_SCREEN_CHILD_TEST_H_

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "gfx_kit/sk_bitmap.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "platform/display/screen.h"
#include "testing/child_process.h"
#include "testing/program_folder_test.h"

namespace msg_ui_testing {

// Child side: saves what the screen shows now into `out`.
inline bool SaveScreen(const std::string& out, const std::string& name) {
  platform::RunUntilIdle();
  return platform::SaveScreenPng(out + "/" + name + "-" + std::to_string(platform::ScreenWidth()) +
                                 "x" + std::to_string(platform::ScreenHeight()) + ".png");
}

// Whether some pixel of `shot` shows `colour`.
inline bool ShowsColour(const SkBitmap& shot, SkColor colour) {
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (layout::NearColour(*shot.getAddr32(x, y), colour)) return true;
  return false;
}

class ScreenChildTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // Runs child `child` (argv: the output folder) at each screen size and
  // hands each saved `name` screen to `check`.
  void ExpectScreens(const std::string& child, const std::string& name,
                     const std::function<void(const layout::ScreenCase&, const SkBitmap&)>& check) {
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
      SkBitmap shot;
      const std::string file = name + "-" + screen.screen + ".png";
      ASSERT_TRUE(layout::ReadSavedScreen(out, file, file, &shot));
      EXPECT_EQ(screen.width, shot.width());
      EXPECT_EQ(screen.height, shot.height());
      check(screen, shot);
    }
  }
};

}  // namespace msg_ui_testing

#endif  // WUZO_MSG_UI_SCREEN_CHILD_TEST_H_
