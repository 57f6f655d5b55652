#include "platform/kernel/code_page.h"

#include <functional>
#include <string>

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
  EXPECT_EQ(needed, written);
  return out;
}

std::string ToBytes(UINT code_page, const std::u16string& wide, BOOL* used_default = nullptr) {
  int needed = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                   nullptr, 0, nullptr, used_default);
  std::string out(needed, '\0');
  int written = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()),
                                    &out[0], needed, nullptr, used_default);
  EXPECT_EQ(needed, written);
  return out;
}

const std::u16string kChinese = u"\u8054\u7CFB\u4EBA\u4E2D\u6587 abc";
const std::string kChineseGbk = "\xC1\xAA\xCF\xB5\xC8\xCB\xD6\xD0\xCE\xC4 abc";
const std::string kChineseUtf8 = "\xE8\x81\x94\xE7\xB3\xBB\xE4\xBA\xBA\xE4\xB8\xAD\xE6\x96\x87 abc";

TEST(CodePageTest, GbkRoundTripOfChineseText) {
  for (UINT code_page : {static_cast<UINT>(CP_ACP), 936u}) {
    BOOL used_default = TRUE;
    EXPECT_EQ(kChineseGbk, ToBytes(code_page, kChinese, &used_default));
    EXPECT_FALSE(used_default);
    EXPECT_EQ(kChinese, ToWide(code_page, kChineseGbk));
  }
  EXPECT_EQ(u"\u20AC", ToWide(CP_ACP, "\x80"));
}

TEST(CodePageTest, Utf8RoundTrip) {
  EXPECT_EQ(kChineseUtf8, ToBytes(CP_UTF8, kChinese));
  EXPECT_EQ(kChinese, ToWide(CP_UTF8, kChineseUtf8));
  const std::u16string pair(u"\xD83D\xDE00");
  EXPECT_EQ("\xF0\x9F\x98\x80", ToBytes(CP_UTF8, pair));
  EXPECT_EQ(pair, ToWide(CP_UTF8, "\xF0\x9F\x98\x80"));
}

TEST(CodePageTest, InvalidInputIsReplaced) {
  EXPECT_EQ(u"a\uFFFDb", ToWide(CP_UTF8, "a\x80\x62"));
  EXPECT_EQ(u"\uFFFDA", ToWide(CP_UTF8, "\xE4\x41"));
  EXPECT_EQ(u"x\uFFFD", ToWide(CP_UTF8, "x\xE4\xB8"));
  EXPECT_EQ(u"\uFFFD ", ToWide(CP_ACP, "\x81 "));
  EXPECT_EQ("\xEF\xBF\xBD\x41", ToBytes(CP_UTF8, std::u16string(u"\xD800\x41")));
  EXPECT_EQ("A\xEF\xBF\xBD", ToBytes(CP_UTF8, std::u16string(u"A\xDC00")));

  BOOL used_default = FALSE;
  EXPECT_EQ("a?b", ToBytes(CP_ACP, std::u16string(u"a\xD83D\xDE00\x62"), &used_default));
  EXPECT_TRUE(used_default);

  const std::u16string thai = u"\u0E01";
  char out[8];
  EXPECT_EQ(2,
            WideCharToMultiByte(CP_ACP, 0, thai.data(), 1, out, sizeof(out), "\xA1\xF6", nullptr));
  EXPECT_EQ("\xA1\xF6", std::string(out, 2));
}

TEST(CodePageTest, MinusOneLengthConvertsTheTerminator) {
  char16_t wide[8];
  EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 8));
  EXPECT_EQ(u"ab", std::u16string(wide));
  char bytes[8];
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
    SCOPED_TRACE(i);
    SetLastError(0);
    EXPECT_EQ(0, cases[i].call());
    EXPECT_EQ(cases[i].error, GetLastError());
  }
}

}  // namespace
