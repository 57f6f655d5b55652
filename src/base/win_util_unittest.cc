/*
 * Checks the window helpers against really registered classes, the message fallback and its line
 * ending, the fixed version, and WriteInto's sizing.
 */
#include "base/win_util.h"

#include <string>

#include "gtest/gtest.h"
#include "platform/user/window.h"

namespace {

TEST(WinUtilTest, ClassNamesOfAnyLengthAreReadWhole) {
  // The lengths straddle the first buffer of 260. 258 fits at once, 259 fills it and forces one
  // retry, and 600 needs two doublings (260, 520, 1040).
  for (size_t length : {5u, 258u, 259u, 600u}) {
    std::u16string name(length, u'x');
    name[0] = u'W';
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = name.c_str();
    ASSERT_NE(0, RegisterClassW(&wc));
    HWND hwnd = CreateWindowW(name.c_str(), nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr);
    EXPECT_EQ(name, win_util::GetClassName(hwnd)) << length;
    int object = 0;
    // A new window's user data starts at zero, so the first set returns null.
    EXPECT_EQ(nullptr, win_util::SetWindowUserData(hwnd, &object));
    EXPECT_EQ(&object, win_util::GetWindowUserData(hwnd));
    DestroyWindow(hwnd);
    UnregisterClassW(name.c_str(), nullptr);
  }
  // A handle that is no window makes GetClassNameW return 0, hence the empty string.
  EXPECT_EQ(std::u16string(), win_util::GetClassName(reinterpret_cast<HWND>(0x1234)));
}

TEST(WinUtilTest, SystemMessagesAndVersion) {
  EXPECT_EQ(std::u16string(u"message number 987654"), win_util::FormatSystemMessage(987654));
  std::u16string text = win_util::FormatSystemMessage(2);  // ERROR_FILE_NOT_FOUND
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(u"\r\n", text.substr(text.size() - 2));
  EXPECT_EQ(7, win_util::GetWinVersion());
  EXPECT_EQ(7, win_util::GetWinVersion());
}

TEST(WinUtilTest, WriteIntoSizesTheStringForAPlatformCall) {
  std::u16string text;
  WCHAR* buffer = WriteInto(&text, 6);
  EXPECT_EQ(5u, text.size());
  buffer[0] = u'a';
  buffer[5] = 0;  // the terminator's slot is there
  EXPECT_EQ(u'a', text[0]);
}

}  // namespace
