// For the chat screens' tests: a screen built in a child process on the
// headless screen of each size, from a fresh program folder with the default
// theme pack, saved as "<name>-<W>x<H>.png" and read back here.
#ifndef WUZO_SCREENS_MSG_SCREEN_CHILD_TEST_H_
#define WUZO_SCREENS_MSG_SCREEN_CHILD_TEST_H_

#include <functional>
#include <string>
#include <vector>

#include "gfx_kit/sk_bitmap.h"
#include "gtest/gtest.h"
#include "layout/screen_test_util.h"
#include "page_kit/page_test_child.h"
#include "testing/program_folder_test.h"

namespace msg_ui_testing {

// Whether some pixel of `shot` shows `colour`.
inline bool ShowsColour(const SkBitmap& shot, SkColor colour) {
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (layout::NearColour(*shot.getAddr32(x, y), colour)) return true;
  return false;
}

class ScreenChildTest : public wuzo_testing::ProgramFolderTest {
 protected:
  // Empties the program folder and gives it fresh databases and the default
  // theme pack.
  static testing::AssertionResult FreshPhone() {
    testing::AssertionResult reset = ResetFolder();
    if (!reset) return reset;
    return page_kit_testing::InstallThemePack(Folder());
  }

  // Runs child `child` (argv: the output folder) at each screen size, each
  // on a fresh phone, and hands each screen it saved under one of `names`
  // to `check` (kept as `keep_prefix` + its file name when screens are kept).
  void ExpectScreens(const std::string& child, const std::vector<std::string>& names,
                     const std::function<void(const layout::ScreenCase&, const std::string& name,
                                              const SkBitmap&)>& check,
                     const std::string& keep_prefix = std::string()) {
    for (const layout::ScreenCase& screen : layout::kScreenCases) {
      SCOPED_TRACE(screen.screen);
      ASSERT_TRUE(FreshPhone());
      platform::ScopedTestFolder out;
      page_kit_testing::RunPageChild(child, {out.Native()}, screen.screen, Folder(), out);
      for (const std::string& name : names) {
        SkBitmap shot;
        const std::string file = name + "-" + screen.screen + ".png";
        ASSERT_TRUE(layout::ReadSavedScreen(out, file, keep_prefix + file, &shot));
        EXPECT_EQ(screen.width, shot.width());
        EXPECT_EQ(screen.height, shot.height());
        check(screen, name, shot);
      }
    }
  }
};

}  // namespace msg_ui_testing

#endif  // WUZO_SCREENS_MSG_SCREEN_CHILD_TEST_H_
