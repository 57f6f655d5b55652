/*
 * Checks the whitespace set's contents and each helper over small tables of input and expected
 * output, including empty, all-separator and in-place cases and the limits of ASCII-only case
 * folding.
 */
#include "base/string_util.h"

#include "gtest/gtest.h"

namespace {

TEST(StringUtilTest, WhitespaceSetHasItsUnitsInOrder) {
  const std::u16string set(kWhitespaceWide);
  // 27 counts the units before the terminating 0, where the string constructor stops.
  EXPECT_EQ(27u, set.size());
  EXPECT_EQ(u'\t', set.front());
  EXPECT_EQ(u'\u3000', set.back());
  EXPECT_NE(std::u16string::npos, set.find(u'\u200C'));
  EXPECT_EQ(std::u16string::npos, set.find(u'\u200B'));
}

struct TrimCase {
  std::u16string input;
  TrimSide positions;
  std::u16string output;
  TrimSide result;
};

TEST(StringUtilTest, TrimWhitespace) {
  // U+200C is trimmed and U+200B kept, since only kWhitespaceWide counts; an all-space text
  // returns the requested ends even with TRIM_LEADING alone, while empty text returns TRIM_NONE.
  const TrimCase cases[] = {
      {u"\u3000 ab \t", TRIM_ALL, u"ab", TRIM_ALL},
      {u"ab", TRIM_ALL, u"ab", TRIM_NONE},
      {u"   ", TRIM_ALL, u"", TRIM_ALL},
      {u"   ", TRIM_LEADING, u"", TRIM_LEADING},
      {u"", TRIM_ALL, u"", TRIM_NONE},
      {u" ab ", TRIM_LEADING, u"ab ", TRIM_LEADING},
      {u" ab ", TRIM_TRAILING, u" ab", TRIM_TRAILING},
      {u" ab ", TRIM_NONE, u" ab ", TRIM_NONE},
      {u"\u200Cab\u200B", TRIM_ALL, u"ab\u200B", TRIM_LEADING},
      {u"\u00A0a b\u2029", TRIM_ALL, u"a b", TRIM_ALL},
  };
  for (const auto& c : cases) {
    // Starting from "old" shows the output is replaced, and cleared for empty results.
    std::u16string output = u"old";
    EXPECT_EQ(c.result, TrimWhitespace(c.input, c.positions, &output));
    EXPECT_EQ(c.output, output);
  }
}

TEST(StringUtilTest, TrimWhitespaceInPlace) {
  std::u16string text = u"  in place  ";
  // Input and output are the same string here.
  TrimWhitespace(text, TRIM_ALL, &text);
  EXPECT_EQ(u"in place", text);
}

struct SplitCase {
  std::u16string input;
  std::vector<std::u16string> pieces;
};

TEST(StringUtilTest, SplitString) {
  // n separators give n+1 pieces: "" gives one empty piece and "," two.
  const SplitCase cases[] = {
      {u"a, b,,c", {u"a", u"b", u"", u"c"}},
      {u"", {u""}},
      {u",", {u"", u""}},
      {u" one ", {u"one"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> pieces;
    SplitString(c.input, u',', &pieces);
    EXPECT_EQ(c.pieces, pieces);
  }
}

TEST(StringUtilTest, SplitStringAppendsToTheList) {
  std::vector<std::u16string> pieces = {u"kept"};
  SplitString(u"x;y", u';', &pieces);
  EXPECT_EQ((std::vector<std::u16string>{u"kept", u"x", u"y"}), pieces);
}

TEST(StringUtilTest, JoinString) {
  EXPECT_EQ(u"", JoinString({}, u';'));
  EXPECT_EQ(u"only", JoinString({u"only"}, u';'));
  // Empty parts still get their separators.
  EXPECT_EQ(u"x;;y", JoinString({u"x", u"", u"y"}, u';'));
}

TEST(StringUtilTest, AsciiChecksAndConversions) {
  EXPECT_TRUE(IsStringASCII(""));
  EXPECT_TRUE(IsStringASCII("abc\x7F"));
  EXPECT_FALSE(IsStringASCII("ab\x80"));
  EXPECT_TRUE(IsStringASCII(u""));
  EXPECT_TRUE(IsStringASCII(u"abc"));
  EXPECT_FALSE(IsStringASCII(u"ab\u0080"));

  EXPECT_EQ("abc", WideToASCII(u"abc"));
  // Only the low byte of the unit survives.
  EXPECT_EQ("\x35", WideToASCII(u"\u0135"));  // low 8 bits are kept
  EXPECT_EQ(u"abc", ASCIIToWide("abc"));
  EXPECT_EQ(u"\u00E9", ASCIIToWide("\xE9"));  // one unit per byte
}

TEST(StringUtilTest, LowerCaseEqualsASCII) {
  EXPECT_TRUE(LowerCaseEqualsASCII("Content-Type", "content-type"));
  // The second argument is not folded, so an upper-case letter in it never matches.
  EXPECT_FALSE(LowerCaseEqualsASCII("Content-Type", "Content-Type"));
  EXPECT_FALSE(LowerCaseEqualsASCII("Content", "content-type"));
  EXPECT_FALSE(LowerCaseEqualsASCII("Content-Type", "content"));
  EXPECT_TRUE(LowerCaseEqualsASCII("", ""));
}

struct StartsWithCase {
  std::u16string text;
  std::u16string prefix;
  bool case_sensitive;
  bool result;
};

TEST(StringUtilTest, StartsWith) {
  // Only A-Z and a-z fold, so U+00E9 does not match U+00C9; an empty prefix matches any text, and
  // a prefix longer than the text fails at once.
  const StartsWithCase cases[] = {
      {u"abc", u"ABCD", false, false},
      {u"abc", u"AB", false, true},
      {u"abc", u"AB", true, false},
      {u"abc", u"ab", true, true},
      {u"ab", u"abc", true, false},
      {u"abc", u"", true, true},
      {u"\\Storage Card\\x", u"\\storage card", false, true},
      // Only ASCII letters are folded.
      {u"\u00C9t\u00E9", u"\u00E9", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, StartsWith(c.text, c.prefix, c.case_sensitive))
        << testing::PrintToString(c.text) << " " << testing::PrintToString(c.prefix);
  }
}

}  // namespace
