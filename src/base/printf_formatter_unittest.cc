#include "base/printf_formatter.h"

#include "gtest/gtest.h"

namespace {

TEST(PrintfFormatterTest, ReturnsTheNeededLengthAndTruncatesWithATerminator) {
  const FormatArg args[] = {MakeFormatArg(12345)};
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(7, FormatPrintf(buffer, sizeof(buffer), "n=%d", FormatArgs{args, 1}));
  EXPECT_STREQ("n=1", buffer);
  EXPECT_EQ(7, FormatPrintf(nullptr, 0, "n=%d", FormatArgs{args, 1}));
}

TEST(PrintfFormatterTest, WideBufferIsTerminated) {
  const FormatArg args[] = {MakeFormatArg(u"wide")};
  char16_t buffer[8];
  EXPECT_EQ(6, FormatPrintf(buffer, 8, u"[%s]", FormatArgs{args, 1}));
  EXPECT_EQ(u"[wide]", std::u16string(buffer));
}

TEST(PrintfFormatterTest, ErrorsReturnMinusOne) {
  const FormatArg args[] = {MakeFormatArg(1.5)};
  char buffer[16];
  EXPECT_EQ(-1, FormatPrintf(buffer, sizeof(buffer), "%d", FormatArgs{args, 1}));
  EXPECT_EQ(-1, FormatPrintf(buffer, sizeof(buffer), "%2147483648d", FormatArgs{}));
}

}  // namespace
