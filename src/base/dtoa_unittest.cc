/*
 * Tests the decimal conversions against tables of known text and digits, then against many
 * generated doubles. Every digit string must read back to the same bits and be no longer than it
 * needs to be. Parsing must report where it stopped, and four threads converting at once must all
 * round-trip. Values are compared by bit pattern, so -0 and NaN payloads are told apart.
 */
#include "base/dtoa.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

std::string Format(double value) {
  char buffer[kShortestDoubleBufferSize];
  return FormatShortestDouble(value, buffer);
}

// Comparing bits rather than doubles tells 0 from -0 and lets a NaN equal itself.
uint64_t Bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

TEST(DtoaTest, FormatsShortestRoundTripText) {
  struct Case {
    double value;
    const char* text;
  };
  // Fixed notation holds while the point position p satisfies -4 < p <= n + 5. 100000 has n 1 and
  // p 6, so it stays plain, while 1000000 has p 7 and becomes 1e+06. 1500000 has n 2, so p 7 still
  // fits. The literal 9007199254740993.0 already rounds to 2^53, which gives its digits.
  const Case kCases[] = {
      {123.45, "123.45"},
      {100000, "100000"},
      {1000000, "1e+06"},
      {1500000, "1500000"},
      {1.5, "1.5"},
      {0.5, ".5"},
      {0.0001, ".0001"},
      {0.00001, "1e-05"},
      {0.00012345, ".00012345"},
      {1.5e300, "1.5e+300"},
      {123e-20, "1.23e-18"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1 + 0.2, ".30000000000000004"},
      {0.0, "0"},
      {-0.0, "-0"},
      {-2.5, "-2.5"},
      {1e21, "1e+21"},
      {1e100, "1e+100"},
      {9007199254740993.0, "9007199254740992"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.text, Format(c.value)) << c.text;
}

TEST(DtoaTest, ShortestDigitsAndPointPosition) {
  struct Case {
    double value;
    const char* digits;
    int point;
    bool negative;
  };
  // A point of -2 for 0.001 means two zeros stand between the decimal point and the digit 1.
  const Case kCases[] = {
      {0.0, "0", 1, false},
      {-0.0, "0", 1, true},
      {123.45, "12345", 3, false},
      {0.001, "1", -2, false},
      {-1e300, "1", 301, true},
      {std::numeric_limits<double>::infinity(), "Infinity", 9999, false},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN", 9999, true},
  };
  for (const Case& c : kCases) {
    std::string digits;
    int point = 0;
    bool negative = false;
    ShortestDecimalDigits(c.value, &digits, &point, &negative);
    EXPECT_EQ(c.digits, digits) << c.digits;
    EXPECT_EQ(c.point, point) << c.digits;
    EXPECT_EQ(c.negative, negative) << c.digits;
  }
}

// Whatever the double, short decimals (prices, whole numbers, values at
// the edges of 15 digits and 8 decimals) and arbitrary bit patterns alike:
// the digits read back as the value, and no decimal of one digit fewer
// does (the nearest such one, from printf, is checked).
TEST(DtoaTest, DigitsAreTheShortestThatReadBack) {
  std::mt19937_64 random(23);
  // These values sit at the edges of the short-decimal path: fifteen nines, 1e15 where that path
  // gives up, eight decimals near 1e7, and integers just above 2^52.
  std::vector<double> values = {999999999999999.0, 1e15,        1e15 + 2,   9999999.99999999,
                                999999.999999999,  1e7 + 0.5,   1e-8,       1.5e-8,
                                0.1,               0.1 + 0.2,   123456.78,  4503599627370497.0,
                                9007199254740993.0, 2.5,        0.30000001, 1e-7};
  for (int i = 0; i < 20000; ++i) {
    // Prices, with up to six digits before the point and two after it.
    values.push_back(static_cast<double>(random() % 100000000) / 100);
    // Up to 15 digits, with up to 15 of them after the point.
    values.push_back(static_cast<double>(random() % 1000000000000000ULL) /
                     std::pow(10.0, static_cast<double>(random() % 16)));
    const uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof(any));
    if (std::isfinite(any) && any != 0) values.push_back(std::fabs(any));
  }
  for (double value : values) {
    std::string digits;
    int point = 0;
    bool negative = false;
    ShortestDecimalDigits(value, &digits, &point, &negative);
    // ".digits e point" means 0.d1d2... times 10^point, which is the value the digits and the
    // point describe.
    const std::string text = "." + digits + "e" + std::to_string(point);
    ASSERT_EQ(Bits(value), Bits(ParseDecimalDouble(text.c_str(), nullptr))) << text;
    ASSERT_TRUE(digits.size() == 1 || digits.back() != '0') << text;
    if (digits.size() > 1) {
      char shorter[64];
      // "%.*e" with precision size-2 prints one significant digit fewer, correctly rounded, so it
      // is the nearest shorter candidate; for the digits "15" of 1.5 it prints "2e+00".
      snprintf(shorter, sizeof(shorter), "%.*e", static_cast<int>(digits.size()) - 2, value);
      EXPECT_NE(Bits(value), Bits(ParseDecimalDouble(shorter, nullptr))) << text << " " << shorter;
    }
  }
}

// Whether the text holds neither point nor exponent.
TEST(DtoaTest, TellsPlainText) {
  const struct {
    double value;
    bool plain;
  } kCases[] = {{100000, true}, {-0.0, true},  {3, true},     {1e6, false},  {0.5, false},
                {123.45, false}, {1e-5, false}, {1234567, true}, {1e21, false},
                {std::numeric_limits<double>::infinity(), true}};
  for (const auto& c : kCases) {
    char buffer[kShortestDoubleBufferSize];
    // Starts as the opposite answer, so a plain flag that is never written fails the check.
    bool plain = !c.plain;
    char* end = FormatShortestDoubleEnd(c.value, buffer, &plain);
    EXPECT_EQ(c.plain, plain) << buffer;
    EXPECT_EQ(strlen(buffer), static_cast<size_t>(end - buffer)) << buffer;
  }
}

TEST(DtoaTest, ParsesNumbersAndReportsTheEnd) {
  struct Case {
    const char* text;
    double value;
    int used;  // characters consumed
  };
  const double kInf = std::numeric_limits<double>::infinity();
  // "1e" and "1e+" stop before the 'e' because an exponent needs a digit. "0x10" reads only the 0,
  // and "INFINITE" reads "inf" because "infinity" does not match. The two 2.47e-324 lines sit just
  // above and just below half of 5e-324, so one rounds up to it and the other down to 0.
  const Case kCases[] = {
      {"0.1", 0.1, 3},
      {"0.2", 0.2, 3},
      {"0.3", 0.3, 3},
      {"9007199254740993", 9007199254740992.0, 16},
      {"1e400", kInf, 5},
      {"-1e400", -kInf, 6},
      {"1e-400", 0.0, 6},
      {"1e", 1.0, 1},
      {"1e+", 1.0, 1},
      {"2E-3x", 0.002, 4},
      {".5", 0.5, 2},
      {"5.", 5.0, 2},
      {" \t\n\v\f\r+1.5xyz", 1.5, 10},
      {"-12", -12.0, 3},
      {"0x10", 0.0, 1},
      {"00012.5000", 12.5, 10},
      {"0e999999999999", 0.0, 14},
      {"0.000001e-318", 0.0, 13},
      {"123456789012345678901234567890", 1.2345678901234568e29, 30},
      {"4.9406564584124654e-324", 5e-324, 23},
      {"2.4703282292062328e-324", 5e-324, 23},
      {"2.4703282292062327e-324", 0.0, 23},
      {"1.7976931348623158e308", 1.7976931348623157e308, 22},
      {"1.7976931348623159e308", kInf, 22},
      {"inf", kInf, 3},
      {"-Infinity", -kInf, 9},
      {"INFINITE", kInf, 3},
      {"+iNf", kInf, 4},
  };
  for (const Case& c : kCases) {
    const char* end = nullptr;
    const double value = ParseDecimalDouble(c.text, &end);
    EXPECT_EQ(Bits(c.value), Bits(value)) << c.text << " gave " << value;
    EXPECT_EQ(c.used, end - c.text) << c.text;
  }
}

TEST(DtoaTest, NegativeUnderflowKeepsTheSign) {
  const double value = ParseDecimalDouble("-1e-400", nullptr);
  EXPECT_EQ(0.0, value);
  EXPECT_TRUE(std::signbit(value));
}

TEST(DtoaTest, NoNumberGivesZeroAndTheStart) {
  // "in" and "na" are too short to form a word, and "-.e5" has no digit, so each leaves end at the
  // start.
  const char* const kTexts[] = {"", "   ", "+", "-", ".", "-.e5", "e5", "abc", "in", "na"};
  for (const char* text : kTexts) {
    const char* end = nullptr;
    EXPECT_EQ(0.0, ParseDecimalDouble(text, &end)) << text;
    EXPECT_EQ(text, end) << text;
  }
}

TEST(DtoaTest, ParsesNanWithOptionalPayload) {
  struct Case {
    const char* text;
    int used;
    uint64_t payload;
  };
  // An unclosed or empty parenthesis is left unread, as is one holding a non-hex character, so
  // only the sign and the word are counted.
  const Case kCases[] = {
      {"nan", 3, 0}, {"NaN(1f)", 7, 0x1f}, {"nan(", 3, 0}, {"nan()", 3, 0}, {"-nan(zz)", 4, 0},
  };
  for (const Case& c : kCases) {
    const char* end = nullptr;
    const double value = ParseDecimalDouble(c.text, &end);
    EXPECT_TRUE(std::isnan(value)) << c.text;
    EXPECT_EQ(c.used, end - c.text) << c.text;
    EXPECT_EQ(c.payload, Bits(value) & 0x0007FFFFFFFFFFFFull) << c.text;
  }
}

TEST(DtoaTest, RandomFiniteDoublesReadBackExactly) {
  // Random bit patterns cover subnormals and extremes, and each formatted text must be read to its
  // very end.
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    if (!std::isfinite(value)) continue;
    const std::string text = Format(value);
    const char* end = nullptr;
    const double back = ParseDecimalDouble(text.c_str(), &end);
    ASSERT_EQ(bits, Bits(back)) << text;
    ASSERT_EQ(text.c_str() + text.size(), end) << text;
  }
}

TEST(DtoaTest, ConcurrentConversionsAgree) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      std::mt19937_64 random(t);
      for (int i = 0; i < 20000; ++i) {
        // A 53-bit integer scaled by a power of two from 2^-100 to 2^99, so every value is exactly
        // a double.
        const double value =
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 100);
        // Each thread counts in its own slot, so the threads share no counter.
        if (ParseDecimalDouble(Format(value).c_str(), nullptr) != value) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int failed : failures) EXPECT_EQ(0, failed);
}

}  // namespace
}  // namespace base
