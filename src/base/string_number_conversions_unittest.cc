/*
 * Checks the decimal writers at each type's limits and runs the strict parsers over tables of
 * text, verdict and out-parameter, so each row also pins what is stored on failure. Every parser
 * runs beside its *Value form, which must give the same number. The int table is also replayed
 * through StringToInt on a narrowed copy.
 */
#include "base/string_number_conversions.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "gtest/gtest.h"

namespace {

// INT_MIN and INT64_MIN have no positive counterpart in their own type, so these rows exercise the
// unsigned negation of the magnitude.
TEST(StringNumberConversionsTest, IntegersToText) {
  EXPECT_EQ(u"0", IntToWString(0));
  EXPECT_EQ(u"-2147483648", IntToWString(INT_MIN));
  EXPECT_EQ(u"2147483647", IntToWString(INT_MAX));
  EXPECT_EQ(u"-9223372036854775808", Int64ToWString(INT64_MIN));
  EXPECT_EQ("-9223372036854775808", Int64ToString(INT64_MIN));
  EXPECT_EQ("9223372036854775807", Int64ToString(INT64_MAX));
  EXPECT_EQ("-42", Int64ToString(-42));
}

TEST(StringNumberConversionsTest, DoubleToText) {
  EXPECT_EQ(".1", DoubleToString(0.1));
  EXPECT_EQ("1e+06", DoubleToString(1e6));
  EXPECT_EQ("100000", DoubleToString(100000));
  EXPECT_EQ("-1.5", DoubleToString(-1.5));
}

struct IntCase {
  std::u16string text;
  bool valid;
  int64_t value;
};

TEST(StringNumberConversionsTest, WideStringToInt) {
  // Space, trailing letters or a bare sign give false while the number read so far is still
  // stored; "0x10" stops after its first digit and stores 0; U+3000 is outside the C space set, so
  // that row reads no digits.
  const IntCase cases[] = {
      {u"12", true, 12},
      {u"+12", true, 12},
      {u"-12", true, -12},
      {u" 12", false, 12},
      {u"\t12", false, 12},
      {u"12 ", false, 12},
      {u"", false, 0},
      {u"abc", false, 0},
      {u"-", false, 0},
      {u"+ 1", false, 0},
      {u"12abc", false, 12},
      {u"0x10", false, 0},
      {u"2147483647", true, INT_MAX},
      {u"2147483648", false, INT_MAX},
      {u"99999999999999999999", false, INT_MAX},
      {u"-2147483648", true, INT_MIN},
      {u"-2147483649", false, INT_MIN},
      {u"\u300012", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // Starting at -1 catches a parser that leaves the out-parameter untouched.
    int value = -1;
    EXPECT_EQ(c.valid, WideStringToInt(c.text, &value));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(c.value, WideStringToIntValue(c.text));
    // Units are narrowed one by one; rows holding U+3000 or a NUL are skipped, as those units do
    // not carry over to one byte.
    const std::string narrow(c.text.begin(), c.text.end());
    if (narrow.find('\0') == std::string::npos && c.text.find(u'\u3000') == std::u16string::npos) {
      EXPECT_EQ(c.valid, StringToInt(narrow, &value));
      EXPECT_EQ(c.value, value);
      EXPECT_EQ(c.value, StringToIntValue(narrow));
    }
  }
}

TEST(StringNumberConversionsTest, WideStringToInt64) {
  const IntCase cases[] = {
      {u"9223372036854775807", true, INT64_MAX},
      {u"9223372036854775808", false, INT64_MAX},
      {u"-9223372036854775808", true, INT64_MIN},
      {u"-9223372036854775809", false, INT64_MIN},
      {u"123456789012", true, 123456789012LL},
      {u" 5", false, 5},
      {u"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    int64_t value = -1;
    EXPECT_EQ(c.valid, WideStringToInt64(c.text, &value));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(c.value, WideStringToInt64Value(c.text));
  }
}

struct DoubleCase {
  std::u16string text;
  bool valid;
  double value;
};

TEST(StringNumberConversionsTest, WideStringToDouble) {
  const double inf = HUGE_VAL;
  const DoubleCase cases[] = {
      {u"1.5e3", true, 1500},
      {u"-0.25", true, -0.25},
      {u"+.5", true, 0.5},
      {u"1.5x", false, 1.5},
      {u"1e400", true, inf},
      {u"1e-400", true, 0},
      {u" 1.5", false, 1.5},
      {u"1.5 ", false, 1.5},
      {u"", false, 0},
      {u"abc", false, 0},
      {u"0x10", false, 0},
      // Non-ASCII text is not a number, even where its low bytes would be.
      {u"1\u0135", false, 0},
      {u"\u0131\u0132", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    double value = -1;
    EXPECT_EQ(c.valid, WideStringToDouble(c.text, &value));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(c.value, WideStringToDoubleValue(c.text));
  }
}

}  // namespace
