/*
 * Checks that debug output reaches an installed sink only while it is installed, that DebugBreak
 * ends the process with SIGTRAP, and how FormatMessageW reports system text, unknown ids and short
 * buffers.
 */
#include "platform/kernel/debug_output.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/format_message.h"
#include "platform/kernel/last_error.h"

namespace {

TEST(DebugOutputTest, SinkReceivesTextUntilRemoved) {
  std::vector<std::u16string> seen;
  // No sink is installed yet, so this text is dropped.
  OutputDebugStringW(u"before");
  platform::SetDebugOutputSink([&seen](const std::u16string& text) { seen.push_back(text); });
  OutputDebugStringW(u"one \u4e2d\r\n");
  platform::DebugOutputSink previous = platform::SetDebugOutputSink(nullptr);
  EXPECT_TRUE(static_cast<bool>(previous));
  OutputDebugStringW(u"after");
  // Only the middle text arrived; "before" and "after" fell outside the sink's lifetime.
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(u"one \u4e2d\r\n", seen[0]);
}

TEST(DebugOutputDeathTest, DebugBreakTraps) {
  // Runs in a child process, because the trap kills the process that raises it.
  EXPECT_EXIT(DebugBreak(), testing::KilledBySignal(SIGTRAP), "");
}

TEST(FormatMessageTest, AllocatedSystemText) {
  LPWSTR text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                               FORMAT_MESSAGE_FROM_SYSTEM,
                           nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPWSTR>(&text), 0,
                           nullptr);
  ASSERT_GT(n, 2u);
  // System text ends in CRLF, and the returned count includes both characters.
  EXPECT_EQ(u"\r\n", std::u16string(text + n - 2, 2));
  // LocalFree returns null once it has freed the allocated text.
  EXPECT_EQ(nullptr, LocalFree(text));
}

TEST(FormatMessageTest, UnknownCodeAndSmallBuffer) {
  LPWSTR text = nullptr;
  EXPECT_EQ(0u, FormatMessageW(0x1300, nullptr, 123456, 0, reinterpret_cast<LPWSTR>(&text), 0,
                               nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND), GetLastError());
  WCHAR small[4];
  // A 4-unit buffer is too small for this text, so the call fails instead of truncating.
  EXPECT_EQ(0u, FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small,
                               4, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

}  // namespace
