/*
 * Tests the pinyin helpers against the generated reading table. It covers each character's reading
 * list and its order, and checks that every entry from U+4E00 to U+9FA5 is well formed. It also
 * checks that letters and digits read as themselves, and it tests whole-text conversion to pinyin
 * and initials, pinyin ordering and T9 keypad digits.
 */
#include "utils/pinyin.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace utils {
namespace {

// Copies the first `count` readings that GetPinyinReadings fills in, so a test can compare them in
// order as one vector.
std::vector<std::string> ReadingsOf(char16_t c) {
  PinyinReadings readings;
  GetPinyinReadings(c, &readings);
  return std::vector<std::string>(readings.readings, readings.readings + readings.count);
}

TEST(PinyinTest, MainReadingsOfCommonCharacters) {
  struct Case {
    char16_t c;
    const char* first;
  } cases[] = {{u'一', "yi"}, {u'中', "zhong"}, {u'张', "zhang"}, {u'三', "san"},
               {u'李', "li"}, {u'女', "nv"},     {u'绿', "lv"},    {u'龥', "yu"}};
  // EXPECT_STREQ sees only the first reading, since each reading in the list ends with its own
  // NUL.
  for (const Case& c : cases) {
    const char* list = GetPinyinOfChar(c.c);
    ASSERT_NE(list, nullptr) << c.first;
    EXPECT_STREQ(list, c.first);
  }
}

TEST(PinyinTest, CharactersWithSeveralReadingsListThemAll) {
  // 率 must list exactly lv and then shuai; 著 only needs its four readings to appear somewhere, in
  // any order.
  EXPECT_EQ(ReadingsOf(u'率'), (std::vector<std::string>{"lv", "shuai"}));
  std::vector<std::string> zhu = ReadingsOf(u'著');
  for (const char* reading : {"zhe", "zhu", "zhuo", "zhao"}) {
    EXPECT_NE(std::find(zhu.begin(), zhu.end(), reading), zhu.end()) << reading;
  }
  std::vector<std::string> xing = ReadingsOf(u'行');
  ASSERT_GE(xing.size(), 2u);
  EXPECT_EQ(xing[0], "xing");
  EXPECT_EQ(xing[1], "hang");
}

TEST(PinyinTest, EveryTableEntryIsWellFormed) {
  int without = 0;
  for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
    const char* list = GetPinyinOfChar(c);
    if (!list) {
      ++without;
      continue;
    }
    int count = 0;
    // Each reading ends at its NUL, and the empty reading after the last one stops the walk.
    for (const char* r = list; *r; r += std::strlen(r) + 1, ++count) {
      for (const char* p = r; *p; ++p) ASSERT_TRUE(*p >= 'a' && *p <= 'z') << std::hex << c;
    }
    ASSERT_GE(count, 1);
    // Six is the generator's kMaxReadings cap.
    ASSERT_LE(count, 6) << std::hex << c;
  }
  // A handful of measure-unit ligatures have no Mandarin reading at all.
  EXPECT_LE(without, 16);
}

TEST(PinyinTest, ReadingsOfLettersDigitsAndOthers) {
  EXPECT_EQ(ReadingsOf(u'a'), std::vector<std::string>{"a"});
  EXPECT_EQ(ReadingsOf(u'Q'), std::vector<std::string>{"q"});
  EXPECT_EQ(ReadingsOf(u'0'), std::vector<std::string>{"0"});
  EXPECT_EQ(ReadingsOf(u'9'), std::vector<std::string>{"9"});
  EXPECT_TRUE(ReadingsOf(u' ').empty());
  EXPECT_TRUE(ReadingsOf(u'，').empty());
  // 0x4DFF and 0x9FA6 lie just outside the table's range, so they have no readings.
  EXPECT_TRUE(ReadingsOf(0x4DFF).empty());
  EXPECT_TRUE(ReadingsOf(0x9FA6).empty());
  // A Latin letter reads as itself through GetPinyinReadings but has no table list.
  EXPECT_EQ(GetPinyinOfChar(u'a'), nullptr);
}

TEST(PinyinTest, ToPinyinAndInitials) {
  struct Case {
    const char16_t* text;
    const char* pinyin;
    const char* initials;
  } cases[] = {
      {u"张3A", "zhang3a", "z3a"},
      {u"张三", "zhangsan", "zs"},
      {u"李 四!", "lisi", "ls"},
      {u"Tom 王", "tomwang", "tomw"},
      {u"", "", ""},
  };
  // Spaces and punctuation are dropped, and Latin letters come out lowercased. Initials keep Latin
  // letters and digits whole but take only the first letter of each CJK reading: 张3A gives z3a.
  for (const Case& c : cases) {
    EXPECT_EQ(ToPinyin(c.text), c.pinyin);
    EXPECT_EQ(ToPinyinInitials(c.text), c.initials);
  }
}

// Only the sign of a ComparePinyin result is checked.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(PinyinTest, ComparePinyinOrder) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int sign;
  } cases[] = {
      {u"Zed", u"阿", -1},      // a Latin letter before a CJK character
      {u"张", u"李", 1},         // zhang after li
      {u"李四", u"李三", 1},     // si after san
      {u"张三", u"张三", 0},
      {u"张", u"张三", -1},
      {nullptr, u"", 0},
      {nullptr, u"a", -1},
      {u"b", u"a", 1},
  };
  // Each case runs both ways, so swapping the arguments must flip the sign; null compares equal to
  // an empty string.
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(ComparePinyin(c.a, c.b)), c.sign);
    EXPECT_EQ(Sign(ComparePinyin(c.b, c.a)), -c.sign);
  }
}

TEST(PinyinTest, T9Digits) {
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  const char* digits = "22233344455566677778889999";
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(T9DigitOf(letters[i]), digits[i]);
    // An uppercase letter must map to the same key as its lowercase form.
    EXPECT_EQ(T9DigitOf(static_cast<char>(letters[i] - 'a' + 'A')), digits[i]);
  }
  EXPECT_EQ(T9DigitOf('5'), '5');
}

}  // namespace
}  // namespace utils
