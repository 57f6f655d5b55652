/*
 * Table-driven tests of the converters, DecodeUTF8Sequence and the validator against exact bytes
 * or units. Invalid input must give one U+FFFD per bad sequence and leave a following byte or unit
 * to be read afresh; noncharacters must pass the converters yet fail IsStringUTF8.
 */
#include "base/utf_string_conversions.h"

#include "gtest/gtest.h"

namespace {

struct WideToUTF8Case {
  std::u16string wide;
  std::string utf8;
  bool valid;
};

TEST(UtfStringConversionsTest, WideToUTF8) {
  // `valid` is false just for the lone-surrogate cases, where U+FFFD was written; U+FFFF still
  // counts as valid.
  const WideToUTF8Case cases[] = {
      {u"", "", true},
      {u"abc", "abc", true},
      {u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87", true},
      {u"\u00E9", "\xC3\xA9", true},
      {std::u16string(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80", true},
      {std::u16string(u"\xD800\x41"), "\xEF\xBF\xBD\x41", false},
      {std::u16string(u"\xDC00\x41"), "\xEF\xBF\xBD\x41", false},
      {std::u16string(u"A\xD800"), "A\xEF\xBF\xBD", false},
      // A lead followed by a lead: each is replaced, the second read afresh.
      {std::u16string(u"\xD800\xD83D\xDE00"), "\xEF\xBF\xBD\xF0\x9F\x98\x80", false},
      {std::u16string(u"\xFFFF"), "\xEF\xBF\xBF", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.utf8, WideToUTF8(c.wide));
    // Starts non-empty to show the output is replaced, not appended to.
    std::string out = "old";
    EXPECT_EQ(c.valid, WideBufferToUTF8(c.wide.data(), c.wide.size(), &out));
    EXPECT_EQ(c.utf8, out);
  }
}

struct UTF8ToWideCase {
  std::string utf8;
  std::u16string wide;
};

TEST(UtfStringConversionsTest, UTF8ToWideReplacesEachInvalidSequenceOnce) {
  // E4 41 gives U+FFFD then A since 41 is no trail byte; F8 and FC forms are consumed whole
  // through their claimed trails; the NUL case is built with its length.
  const UTF8ToWideCase cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {"\xF0\x9F\x98\x80", std::u16string(u"\xD83D\xDE00")},
      {"\xC0\x80", u"\uFFFD"},          // overlong NUL
      {"\xE0\x80\x80", u"\uFFFD"},      // overlong
      {"\xED\xA0\x80", u"\uFFFD"},      // surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
      {"\xE4\xB8", u"\uFFFD"},          // truncated at the end
      {"\xE4\x41", u"\uFFFDA"},         // trail missing: A is read afresh
      {"\xE4\xB8\x41", u"\uFFFDA"},
      {"\x80", u"\uFFFD"},  // lone trail byte
      {"\x80\x80", u"\uFFFD\uFFFD"},
      {"\xFE\xFF", u"\uFFFD\uFFFD"},
      {"\xF8\x88\x80\x80\x80", u"\uFFFD"},          // five-byte form
      {"\xFC\x84\x80\x80\x80\x80", u"\uFFFD"},      // six-byte form
      {"\xEF\xBF\xBF", std::u16string(u"\xFFFF")},  // noncharacters pass the converter
      {"\xF4\x8F\xBF\xBF", std::u16string(u"\xDBFF\xDFFF")},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(c.wide, UTF8ToWide(c.utf8));
    EXPECT_EQ(c.wide, UTF8ToUTF16(c.utf8));
  }
}

TEST(UtfStringConversionsTest, RoundTripOfValidText) {
  // Holds a surrogate pair and the noncharacter U+FDD0, which both converters pass.
  const std::u16string text = u"\u8054\u7CFB\u4EBA \u00E9 \U0001F600 \uFDD0 z";
  EXPECT_EQ(text, UTF8ToWide(WideToUTF8(text)));
}

TEST(UtfStringConversionsTest, DecodeUTF8SequenceMovesPastWhatItConsumed) {
  const std::string bytes = "\xE4\xB8\xAD!";
  // Starts at 1 because the lead E4 at 0 is already read; 3 is the '!' after both trails.
  size_t pos = 1;
  EXPECT_EQ(0x4E2D, DecodeUTF8Sequence(bytes.data(), bytes.size(), &pos, 0xE4));
  EXPECT_EQ(3u, pos);

  const std::string bad = "\xE4\xB8!!";
  pos = 1;
  EXPECT_EQ(-1, DecodeUTF8Sequence(bad.data(), bad.size(), &pos, 0xE4));
  // Rewound and moved past B8 only, so the first '!' is read afresh.
  EXPECT_EQ(2u, pos);
}

struct ValidatorCase {
  std::string bytes;
  bool valid;
};

TEST(UtfStringConversionsTest, IsStringUTF8IsStrict) {
  // Cases sit either side of each bound: E0 9F BF is U+07FF in three bytes, E0 A0 80 U+0800; ED 9F
  // BF U+D7FF, ED A0 80 U+D800; F0 8F BF BF overlong, F0 90 80 80 U+10000.
  const ValidatorCase cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xE4\xB8\xAD", true},
      {"\xF4\x8F\xBF\xBD", true},
      {"\xF4\x90\x80\x80", false},
      {"\xE0\x9F\xBF", false},
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},
      {"\xED\xA0\x80", false},
      {"\xC2", false},
      {"\xC2\x80", true},
      {"\xC0\x80", false},
      {"\xC1\xBF", false},
      {"\x80", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF0\x90\x80\x80", true},
      {"\xF5\x80\x80\x80", false},
      {"\xE4\x41\x41", false},
      {"\xEF\xBF\xBF", false},
      {"\xEF\xBF\xBE", false},
      {"\xEF\xBF\xBD", true},
      {"\xEF\xB7\x90", true},       // U+FDD0
      {"\xEF\xB7\xAF", true},       // U+FDEF
      {"\xF0\x9F\xBF\xBE", false},  // U+1FFFE
      {"\xF4\x8F\xBF\xBF", false},  // U+10FFFF
      {"\xF0\x9F\xBF\xBD", true},   // U+1FFFD
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(c.valid, IsStringUTF8(c.bytes));
  }
}

}  // namespace
