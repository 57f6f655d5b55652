/*
 * Checks WideStringCrc32 against the well-known check value for "123456789", the empty and null
 * inputs, and its use of low bytes only.
 */
#include "utils/crc32.h"

#include "gtest/gtest.h"

namespace utils {
namespace {

TEST(Crc32Test, KnownValues) {
  EXPECT_EQ(WideStringCrc32(u"123456789"), 0xCBF43926u);
  EXPECT_EQ(WideStringCrc32(u""), 0u);
  EXPECT_EQ(WideStringCrc32(nullptr), 0u);
  EXPECT_EQ(WideStringCrc32(u"a"), 0xE8B7BE43u);
}

TEST(Crc32Test, OnlyLowBytesCount) {
  // U+4E31..U+4E39 have the low bytes of "1".."9".
  EXPECT_EQ(WideStringCrc32(u"\u4E31\u4E32\u4E33\u4E34\u4E35\u4E36\u4E37\u4E38\u4E39"),
            0xCBF43926u);
  EXPECT_EQ(WideStringCrc32(u"\uFF31"), WideStringCrc32(u"1"));
}

TEST(Crc32Test, StopsAtTheFirstNul) {
  // The embedded NUL ends the text, so "34" is never read.
  const char16_t text[] = u"12\0" u"34";
  EXPECT_EQ(WideStringCrc32(text), WideStringCrc32(u"12"));
}

}  // namespace
}  // namespace utils
