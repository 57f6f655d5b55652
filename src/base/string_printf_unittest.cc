/*
 * Checks the formatter's conversions for narrow and wide formats, the two passes of
 * AppendFormatted around its 1024-unit stack buffer, appending versus replacing, the length cap,
 * and that any format error leaves the destination as it was. Each case array formats its texts
 * while being built; the loops only compare.
 */
#include "base/string_printf.h"

#include <climits>
#include <cstdint>
#include <limits>

#include "gtest/gtest.h"

namespace {

struct NarrowCase {
  std::string expected;
  std::string actual;
};

// Rows pin the header's conventions: %ls and %S take wide text into a narrow result and %hs narrow
// text; %hd cuts its argument to 16 bits, so 0xFFFF prints -1; %.0d of 0 prints nothing and %#x of
// 0 gets no prefix.
TEST(StringPrintfTest, NarrowConversions) {
  const std::u16string chinese = u"\u8054\u7CFB\u4EBA";
  const std::string literal_text = "abc";
  enum Color { kRed = 3 };
  // %.1f of 0.25f gives 0.2, an exact tie rounded to the even digit; %p prints 16 hexadecimal
  // digits; a null pointer prints as (null) for both string widths.
  const NarrowCase cases[] = {
      {"plain", StringPrintf("plain")},
      {"100%", StringPrintf("%d%%", 100)},
      {"narrow abc", StringPrintf("narrow %s", "abc")},
      {"narrow abc", StringPrintf("narrow %s", literal_text)},
      {"\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA", StringPrintf("%ls", chinese)},
      {"\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA", StringPrintf("%ls", chinese.c_str())},
      {"\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA", StringPrintf("%S", chinese)},
      {"abc", StringPrintf("%hs", "abc")},
      {"-9223372036854775808", StringPrintf("%I64d", INT64_MIN)},
      {"9223372036854775807", StringPrintf("%I64d", INT64_MAX)},
      {"18446744073709551615", StringPrintf("%I64u", UINT64_MAX)},
      {"contact/update/123456789012.json",
       StringPrintf("contact/update/%I64d.json", 123456789012LL)},
      {"-2147483648", StringPrintf("%d", INT_MIN)},
      {"-2147483648", StringPrintf("%ld", INT_MIN)},
      {"4294967295", StringPrintf("%u", 0xFFFFFFFFu)},
      // long is 32 bits: a 64-bit value given to %ld is taken at 32 bits.
      {"1", StringPrintf("%ld", int64_t{0x100000001})},
      {"00ff", StringPrintf("%04x", 255)},
      {"00FF", StringPrintf("%04X", 255)},
      {"0000BEEF", StringPrintf("%08X", 0xBEEFu)},
      {"07", StringPrintf("%02d", 7)},
      {"123", StringPrintf("%02d", 123)},
      {"-7", StringPrintf("%02d", -7)},
      {"-07", StringPrintf("%03d", -7)},
      {"   42", StringPrintf("%5d", 42)},
      {"42   |", StringPrintf("%-5d|", 42)},
      {"+42", StringPrintf("%+d", 42)},
      {"0x1f", StringPrintf("%#x", 31)},
      {"0", StringPrintf("%#x", 0)},
      {"17|017", StringPrintf("%o|%#o", 15, 15)},
      {"00042", StringPrintf("%.5d", 42)},
      {"", StringPrintf("%.0d", 0)},
      {"3", StringPrintf("%d", kRed)},
      {"-1", StringPrintf("%hd", 0xFFFF)},
      {"x", StringPrintf("%c", 'x')},
      {"\xE4\xB8\xAD", StringPrintf("%lc", u'\u4E2D')},
      {"ab", StringPrintf("%.*s", 2, "abcdef")},
      {"  abc", StringPrintf("%5s", "abc")},
      {"abc  |", StringPrintf("%-5s|", "abc")},
      {"(null)", StringPrintf("%s", static_cast<const char*>(nullptr))},
      {"(null)", StringPrintf("%ls", nullptr)},
      {"3.141593", StringPrintf("%f", 3.1415926)},
      {"3.1", StringPrintf("%.1f", 3.14159)},
      {"  3.1", StringPrintf("%5.1f", 3.14159)},
      {"-0.5", StringPrintf("%.1f", -0.5)},
      {"0.2", StringPrintf("%.1f", 0.25f)},
      {"1.500000e+03", StringPrintf("%e", 1500.0)},
      {"1.5E+300", StringPrintf("%.1E", 1.5e300)},
      {"0.0001", StringPrintf("%g", 0.0001)},
      {"1e+06", StringPrintf("%g", 1e6)},
      // '#' keeps the trailing zeros and the point of %g.
      {"1.00000", StringPrintf("%#g", 1.0)},
      {"0.000100000", StringPrintf("%#g", 0.0001)},
      {"1.00000e+06", StringPrintf("%#g", 1e6)},
      {"1.23457e+08", StringPrintf("%#g", 123456789.0)},
      // Rounding to six digits moves the exponent, and that picks the style.
      {"1.00000e+06", StringPrintf("%#g", 999999.5)},
      {"99999.9", StringPrintf("%#g", 99999.95)},
      {"1.", StringPrintf("%#.0g", 1.0)},
      {"100.", StringPrintf("%#.3g", 100.0)},
      {"0.000100", StringPrintf("%#.3g", 0.0001)},
      {"1.00e-05", StringPrintf("%#.3g", 0.00001)},
      {"1.2E-05", StringPrintf("%#.2G", 0.000012345)},
      {"     -2.50", StringPrintf("%#10.3g", -2.5)},
      {"-0.00000", StringPrintf("%#g", -0.0)},
      {"0.00000", StringPrintf("%#g", 0.0)},
      {"inf", StringPrintf("%f", std::numeric_limits<double>::infinity())},
      {"0000000000001234", StringPrintf("%p", reinterpret_cast<void*>(0x1234))},
      {"a=1 b=x c=2.5", StringPrintf("a=%d b=%s c=%.1f", 1, "x", 2.5)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

struct WideCase {
  std::u16string expected;
  std::u16string actual;
};

// In a wide format %s takes wide text, while %hs and %S take narrow text and widen it, and %c
// takes a wide unit.
TEST(StringPrintfTest, WideConversions) {
  const std::u16string chinese = u"\u8054\u7CFB\u4EBA";
  const WideCase cases[] = {
      {u"SELECT * FROM contact", WideStringPrintf(u"SELECT * FROM %s", u"contact")},
      {u"name=\u8054\u7CFB\u4EBA", WideStringPrintf(u"name=%s", chinese)},
      {u"name=\u8054\u7CFB\u4EBA", WideStringPrintf(u"name=%ls", chinese.c_str())},
      {u"\u4E2D", WideStringPrintf(u"%hs", "\xE4\xB8\xAD")},
      {u"\u4E2D", WideStringPrintf(u"%S", "\xE4\xB8\xAD")},
      {u"-9223372036854775808", WideStringPrintf(u"%I64d", INT64_MIN)},
      {u"00ff|07|%", WideStringPrintf(u"%04x|%02d|%%", 255, 7)},
      {u"\u4E2D", WideStringPrintf(u"%c", u'\u4E2D')},
      {u"12.5", WideStringPrintf(u"%.1f", 12.46)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// 1023 units fit the stack buffer; at 1024 the first pass returns 1024, which is not below the
// buffer size, so the heap pass runs with 1025 units. The %s%d row puts the digit exactly on that
// boundary.
TEST(StringPrintfTest, LengthsAroundTheStackBuffer) {
  for (size_t length : {1023u, 1024u, 1025u, 5000u}) {
    const std::string text(length, 'a');
    EXPECT_EQ(text, StringPrintf("%s", text));
    const std::string tail = std::string(length - 1, 'b') + "7";
    EXPECT_EQ(tail, StringPrintf("%s%d", std::string(length - 1, 'b'), 7));
    const std::u16string wide(length, u'\u4E2D');
    EXPECT_EQ(wide, WideStringPrintf(u"%s", wide));
  }
}

// The 3000-unit append goes through the heap pass and must still land after the earlier text.
TEST(StringPrintfTest, AppendKeepsWhatTheStringHeld) {
  std::string s = "head:";
  StringAppendF(&s, "%d", 5);
  EXPECT_EQ("head:5", s);
  StringAppendF(&s, "%s", std::string(3000, 'z'));
  EXPECT_EQ("head:5" + std::string(3000, 'z'), s);
}

// The returned reference is the string passed in, not a copy.
TEST(StringPrintfTest, PrintfIntoReplacesTheString) {
  std::u16string s = u"old text";
  const std::u16string& result = WideStringPrintfInto(&s, u"%d-%s", 3, u"x");
  EXPECT_EQ(&s, &result);
  EXPECT_EQ(u"3-x", s);
}

// The first width needs 33554433 units with the terminator, over kMaxFormattedLength, so nothing
// is appended; the second needs 33554432 and passes, appending 33554430 spaces and the digit.
TEST(StringPrintfTest, TextsAtTheCapAppendNothing) {
  std::string s = "kept";
  StringAppendF(&s, "%33554432d", 1);
  EXPECT_EQ("kept", s);
  StringAppendF(&s, "%33554431d", 1);
  EXPECT_EQ(4u + 33554431u, s.size());
  EXPECT_EQ('1', s.back());
}

// Every call fails inside the formatter, so each returns before appending and s ends as it began.
TEST(StringPrintfTest, FormatErrorsAppendNothing) {
  std::string s = "kept";
  StringAppendF(&s, "%d");           // missing argument
  StringAppendF(&s, "%d", "text");   // string for an integer
  StringAppendF(&s, "%s", 5);        // integer for a string
  StringAppendF(&s, "%s", u"wide");  // wide string for narrow %s
  StringAppendF(&s, "%f", 5);        // integer for a real
  StringAppendF(&s, "%n", 5);        // never supported
  StringAppendF(&s, "%y", 5);        // unknown conversion
  StringAppendF(&s, "100%");         // format ends inside a conversion
  StringAppendF(&s, "%I64s", "x");   // integer width on a string
  EXPECT_EQ("kept", s);
  std::u16string w = u"kept";
  // An empty FormatArgs leaves %s with no argument to consume.
  WideStringAppendV(&w, u"%s", FormatArgs{});
  EXPECT_EQ(u"kept", w);
  // A narrow argument to a wide %s is a mismatch, so the new string stays empty.
  EXPECT_EQ(u"", WideStringPrintf(u"%s", "narrow"));
}

// Arguments beyond those the format consumes are not checked.
TEST(StringPrintfTest, SurplusArgumentsAreIgnored) { EXPECT_EQ("1", StringPrintf("%d", 1, 2)); }

}  // namespace
