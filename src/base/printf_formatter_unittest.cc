/*
 * Tests FormatPrintf's contract. The return value is the full needed length, even when the buffer
 * truncates the text or is null. Errors return -1, and oversized widths and numeric precisions are
 * refused before any formatting.
 */
#include "base/printf_formatter.h"

#include <climits>

#include "gtest/gtest.h"

namespace {

TEST(PrintfFormatterTest, ReturnsTheNeededLengthAndTruncatesWithATerminator) {
  const FormatArg args[] = {MakeFormatArg(12345)};
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // "n=12345" needs 7 units; the 4-unit buffer gets "n=1" and the NUL.
  EXPECT_EQ(7, FormatPrintf(buffer, sizeof(buffer), "n=%d", FormatArgs{args, 1}));
  EXPECT_STREQ("n=1", buffer);
  // With a null buffer and size 0 nothing is written, but the needed length is still returned.
  EXPECT_EQ(7, FormatPrintf(nullptr, 0, "n=%d", FormatArgs{args, 1}));
}

TEST(PrintfFormatterTest, WideBufferIsTerminated) {
  const FormatArg args[] = {MakeFormatArg(u"wide")};
  char16_t buffer[8];
  // In a wide format %s takes the wide string; "[wide]" is 6 units and fits in 8 with its NUL.
  EXPECT_EQ(6, FormatPrintf(buffer, 8, u"[%s]", FormatArgs{args, 1}));
  EXPECT_EQ(u"[wide]", std::u16string(buffer));
}

TEST(PrintfFormatterTest, ErrorsReturnMinusOne) {
  const FormatArg args[] = {MakeFormatArg(1.5)};
  char buffer[16];
  // A double does not fit %d.
  EXPECT_EQ(-1, FormatPrintf(buffer, sizeof(buffer), "%d", FormatArgs{args, 1}));
  // A width of 2147483648 is above the cap and is refused even though no argument is given.
  EXPECT_EQ(-1, FormatPrintf(buffer, sizeof(buffer), "%2147483648d", FormatArgs{}));
}

// A width, or a number's precision, that could never fit the cap is refused
// at once, before any digit is made; a string's precision only bounds it.
TEST(PrintfFormatterTest, FieldsBeyondTheCapAreRefusedFirst) {
  const int kCap = static_cast<int>(kMaxFormattedLength);
  // Each star value is at or beyond the cap: INT_MAX, kCap itself, or -INT_MAX. As a width,
  // -INT_MAX means left-justify in INT_MAX units.
  const struct {
    const char* format;
    int star;
  } refused[] = {
      {"%.*f", INT_MAX},
      {"%.*e", INT_MAX},
      {"%.*g", INT_MAX},
      {"%.*d", INT_MAX},
      {"%.*x", kCap},
      {"%*f", INT_MAX},
      {"%*d", -INT_MAX},
      {"%*s", kCap},
      {"%*c", kCap},
  };
  char buffer[16];
  for (const auto& c : refused) {
    SCOPED_TRACE(c.format);
    const FormatArg args[] = {MakeFormatArg(c.star),
                              c.format[2] == 's' ? MakeFormatArg("x")
                              : c.format[2] == 'f' || c.format[2] == 'e' || c.format[2] == 'g'
                                  ? MakeFormatArg(1.5)
                                  : MakeFormatArg(7)};
    EXPECT_EQ(-1, FormatPrintf(buffer, sizeof(buffer), c.format, FormatArgs{args, 2}));
  }
  const FormatArg real[] = {MakeFormatArg(1.5)};
  EXPECT_EQ(-1, FormatPrintf(buffer, sizeof(buffer), "%.2147483647f", FormatArgs{real, 1}));
  // A width equal to the cap is refused too: the cap counts as "or more".
  EXPECT_EQ(-1, FormatPrintf(buffer, sizeof(buffer), "%33554432.1f", FormatArgs{real, 1}));
  const FormatArg text[] = {MakeFormatArg(INT_MAX), MakeFormatArg("abc")};
  // A string precision of INT_MAX only bounds the string, so "abc" gives 3.
  EXPECT_EQ(3, FormatPrintf(buffer, sizeof(buffer), "%.*s", FormatArgs{text, 2}));
  EXPECT_STREQ("abc", buffer);
  const FormatArg just_under[] = {MakeFormatArg(kCap - 1), MakeFormatArg(1)};
  // One below the cap is allowed: 7 is zero-padded to kCap - 1 digits. That length is returned
  // while the buffer keeps only 15 units.
  EXPECT_EQ(kCap - 1, FormatPrintf(buffer, sizeof(buffer), "%.*d", FormatArgs{just_under, 2}));
}

}  // namespace
