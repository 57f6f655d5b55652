/*
 * Tests the code-page converters through helpers that use the two-call convention: ask for the
 * length, then fill a buffer of exactly that size and expect the same count back. Fixed Chinese
 * text is checked between UTF-16, code page 936 and UTF-8. Further tests check the replacement
 * rules for ill-formed input, and compare well-formed UTF-8 with glibc's iconv on random text
 * built from edge code points. The rest check short buffers, the -1 source length, and the error
 * code each failure leaves.
 */
#include "platform/kernel/code_page.h"

#include <iconv.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/windows.h"

namespace {

// The two-call convention: ask for the length, then fill.
std::u16string ToWide(UINT code_page, const std::string& bytes) {
  int needed =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(needed, u'\0');
  int written = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    &out[0], needed);
  // Both calls must agree, or the second call counts output differently from the first.
  EXPECT_EQ(needed, written);
  return out;
}

// `used_default` goes to both calls, so it holds what the filling call reported.
std::string ToBytes(UINT code_page, const std::u16string& wide, BOOL* used_default = nullptr) {
  int needed = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, used_default);
  std::string out(needed, '\0');
  int written = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                    &out[0], needed, nullptr, used_default);
  EXPECT_EQ(needed, written);
  return out;
}

// The same five ideographs and " abc" in UTF-16, in code page 936 bytes and in UTF-8; the tests
// convert each form into the others.
const std::u16string kChinese = u"\u8054\u7CFB\u4EBA\u4E2D\u6587 abc";
const std::string kChineseGbk = "\xC1\xAA\xCF\xB5\xC8\xCB\xD6\xD0\xCE\xC4 abc";
const std::string kChineseUtf8 = "\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA\xE4\xB8\xAD\xE6\x96\x87 abc";

// CP_ACP and 936 name the same code page, so both must give identical bytes. `used_default` starts
// TRUE, so the later EXPECT_FALSE proves the converter cleared it.
TEST(CodePageTest, GbkRoundTripOfChineseText) {
  for (UINT code_page : {static_cast<UINT>(CP_ACP), 936u}) {
    BOOL used_default = TRUE;
    EXPECT_EQ(kChineseGbk, ToBytes(code_page, kChinese, &used_default));
    EXPECT_FALSE(used_default);
    EXPECT_EQ(kChinese, ToWide(code_page, kChineseGbk));
  }
  // Checks one single-byte input under CP_ACP only, which must yield exactly one UTF-16 unit.
  EXPECT_EQ(u"\u20AC", ToWide(CP_ACP, "\x80"));
}

TEST(CodePageTest, Utf8RoundTrip) {
  EXPECT_EQ(kChineseUtf8, ToBytes(CP_UTF8, kChinese));
  EXPECT_EQ(kChinese, ToWide(CP_UTF8, kChineseUtf8));
  // A surrogate pair must become one four-byte UTF-8 sequence and come back as the same two units.
  const std::u16string pair(u"\xD83D\xDE00");
  EXPECT_EQ("\xF0\x9F\x98\x80", ToBytes(CP_UTF8, pair));
  EXPECT_EQ(pair, ToWide(CP_UTF8, "\xF0\x9F\x98\x80"));
}

TEST(CodePageTest, InvalidInputIsReplaced) {
  // A stray UTF-8 trail byte becomes one U+FFFD, and the ASCII byte after it is kept.
  EXPECT_EQ(u"a\uFFFDb", ToWide(CP_UTF8, "a\x80\x62"));
  // A three-byte lead followed by 'A' replaces only the lead, so 'A' still decodes on its own.
  EXPECT_EQ(u"\uFFFDA", ToWide(CP_UTF8, "\xE4\x41"));
  // A sequence cut off at the end of the input gives a single U+FFFD for its two bytes.
  EXPECT_EQ(u"x\uFFFD", ToWide(CP_UTF8, "x\xE4\xB8"));
  EXPECT_EQ(u"\uFFFD ", ToWide(CP_ACP, "\x81 "));
  // A lone high surrogate, then a lone low surrogate at the end, each become U+FFFD's three UTF-8
  // bytes.
  EXPECT_EQ("\xEF\xBF\xBD\x41", ToBytes(CP_UTF8, std::u16string(u"\xD800\x41")));
  EXPECT_EQ("A\xEF\xBF\xBD", ToBytes(CP_UTF8, std::u16string(u"A\xDC00")));

  BOOL used_default = FALSE;
  // Code page 936 cannot hold the pair, and the whole pair becomes one '?' rather than two.
  EXPECT_EQ("a?b", ToBytes(CP_ACP, std::u16string(u"a\xD83D\xDE00\x62"), &used_default));
  EXPECT_TRUE(used_default);

  const std::u16string thai = u"\u0E01";
  char out[8];
  // A caller-given two-byte default character replaces the unmappable character, so the count is
  // 2.
  EXPECT_EQ(2,
            WideCharToMultiByte(CP_ACP, 0, thai.data(), 1, out, sizeof(out), "\xA1\xF6", nullptr));
  EXPECT_EQ("\xA1\xF6", std::string(out, 2));
}

// glibc's own conversion of `bytes` between two charsets, the reference for
// well-formed text.
std::string Iconv(const char* to, const char* from, const std::string& bytes) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(reinterpret_cast<iconv_t>(-1), cd);
  // Four output bytes per input byte, plus 4, leaves room for either target. For example, one code
  // point (4 UTF-32 bytes) gets a 20-byte buffer.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  char* to_bytes = &out[0];
  size_t out_left = out.size();
  // iconv returns (size_t)-1 when it cannot convert the whole input.
  EXPECT_NE(static_cast<size_t>(-1), iconv(cd, &in, &in_left, &to_bytes, &out_left));
  iconv_close(cd);
  // Trims the unused tail, so only the converted bytes are returned.
  out.resize(out.size() - out_left);
  return out;
}

// Well-formed text converts exactly as glibc converts it, both ways, at the
// edges of every sequence length, the surrogate gap and the noncharacters.
TEST(CodePageTest, WellFormedUtf8ConvertsAsIconvDoes) {
  const char32_t kEdges[] = {0x01,    0x7F,    0x80,    0x7FF,    0x800,   0xD7FF,
                             0xE000,  0xFEFF,  0xFFFD,  0xFFFE,   0xFFFF,  0x10000,
                             0x1F600, 0xFFFFF, 0x10FFFE, 0x10FFFF, 0x4E2D, 0x20AC};
  // A fixed seed gives the same 200 texts on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::vector<std::u32string> texts;
  for (char32_t c : kEdges) texts.push_back(std::u32string(1, c));
  for (int n = 0; n < 200; ++n) {
    std::u32string text;
    // Each text is 1 to 40 characters long. About one in three is an edge code point, and the rest
    // are ASCII from 0x20 to 0x7F.
    for (int k = 0, length = 1 + random() % 40; k < length; ++k) {
      text += random() % 3 == 0 ? kEdges[random() % (sizeof(kEdges) / sizeof(kEdges[0]))]
                                : static_cast<char32_t>(0x20 + random() % 0x60);
    }
    texts.push_back(text);
  }
  for (const std::u32string& text : texts) {
    const std::string utf32(reinterpret_cast<const char*>(text.data()),
                            text.size() * sizeof(char32_t));
    const std::string utf8 = Iconv("UTF-8", "UTF-32LE", utf32);
    const std::string utf16 = Iconv("UTF-16LE", "UTF-32LE", utf32);
    const std::u16string wide(reinterpret_cast<const char16_t*>(utf16.data()),
                              utf16.size() / sizeof(char16_t));
    // Prints the UTF-8 text when a check in this iteration fails.
    SCOPED_TRACE(utf8);
    EXPECT_EQ(wide, ToWide(CP_UTF8, utf8));
    EXPECT_EQ(utf8, ToBytes(CP_UTF8, wide));
  }
}

// Three three-byte sequences need 3 units, but only 2 are given. The call must fail and leave
// `wide` unwritten.
TEST(CodePageTest, ShortBufferIsLeftUntouchedOnTheFastPath) {
  char16_t wide[2] = {u'x', u'y'};
  SetLastError(0);
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", 9, wide, 2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  EXPECT_EQ(u'x', wide[0]);
  char bytes[4] = {'x', 'y', 'z', 'w'};
  // Two ideographs need 6 bytes and only 4 are given. The buffer then stays unwritten, while an
  // exact 3-byte fit succeeds.
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"\u4E2D\u4E2D", 2, bytes, 4, nullptr, nullptr));
  EXPECT_EQ('x', bytes[0]);
  EXPECT_EQ(3, WideCharToMultiByte(CP_UTF8, 0, u"\u4E2D", 1, bytes, 3, nullptr, nullptr));
  EXPECT_EQ("\xE4\xB8\xAD", std::string(bytes, 3));
}

TEST(CodePageTest, MinusOneLengthConvertsTheTerminator) {
  char16_t wide[8];
  // Length -1 converts the NUL too, so "ab" counts 3 units, and the u16string constructor stops at
  // that NUL.
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 8));
  EXPECT_EQ(u"ab", std::u16string(wide));
  char bytes[8];
  // Checks the same -1 rule under CP_ACP.
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, u"ab", -1, bytes, 8, nullptr, nullptr));
  EXPECT_STREQ("ab", bytes);
}

TEST(CodePageTest, FailuresReturnZeroAndSetTheLastError) {
  char16_t wide[2];
  char bytes[2];
  struct Case {
    std::function<int()> call;
    DWORD error;
  };
  // Each case holds one bad argument: an unsupported code page, nonzero flags, a zero or -2
  // length, a null source, a short destination, or a default character with CP_UTF8.
  const Case cases[] = {
      {[&] { return MultiByteToWideChar(1252, 0, "a", 1, wide, 2); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_UTF8, 1, "a", 1, wide, 2); }, ERROR_INVALID_FLAGS},
      {[&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 2); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 2); },
       ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2); },
       ERROR_INSUFFICIENT_BUFFER},
      {[&] { return WideCharToMultiByte(CP_UTF8, 0, u"\u4E2D", 1, bytes, 2, nullptr, nullptr); },
       ERROR_INSUFFICIENT_BUFFER},
      {[&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 2, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {[&] { return WideCharToMultiByte(CP_ACP, 2, u"a", 1, bytes, 2, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {[&] { return WideCharToMultiByte(CP_ACP, 0, u"a", -2, bytes, 2, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    // Names the failing case by its index.
    SCOPED_TRACE(i);
    // Clears the last error, so a value left by an earlier case cannot pass the check.
    SetLastError(0);
    EXPECT_EQ(0, cases[i].call());
    EXPECT_EQ(cases[i].error, GetLastError());
  }
}

}  // namespace
