/*
 * Tests that the UTF-8 and native code-page conversions give the expected bytes in both
 * directions, and that empty input returns before any platform call.
 */
#include "base/sys_string_conversions.h"

#include "gtest/gtest.h"
#include "platform/windows.h"

namespace {

// One string together with its expected bytes in UTF-8 and in the native code page; each test
// checks both directions.
const std::u16string kChinese = u"\u8054\u7CFB\u4EBA \u5F20\u4E09.jpg";
const std::string kChineseUtf8 =
    "\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA \xE5\xBC\xA0\xE4\xB8\x89.jpg";
const std::string kChineseGbk = "\xC1\xAA\xCF\xB5\xC8\xCB \xD5\xC5\xC8\xFD.jpg";

TEST(SysStringConversionsTest, Utf8) {
  EXPECT_EQ(kChineseUtf8, SysWideToUTF8(kChinese));
  EXPECT_EQ(kChinese, SysUTF8ToWide(kChineseUtf8));
}

TEST(SysStringConversionsTest, NativeMultiByteIsGbk) {
  EXPECT_EQ(kChineseGbk, SysWideToNativeMB(kChinese));
  EXPECT_EQ(kChinese, SysNativeMBToWide(kChineseGbk));
}

TEST(SysStringConversionsTest, EmptyInputDoesNotCallThePlatform) {
  // A platform call would set the last error for a zero length.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(u"", SysUTF8ToWide(std::string_view()));
  EXPECT_EQ(u"", SysNativeMBToWide(""));
  EXPECT_EQ("", SysWideToUTF8(u""));
  EXPECT_EQ("", SysWideToNativeMB(u""));
  // The sentinel error survives only if none of the four conversions reached the platform.
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

}  // namespace
