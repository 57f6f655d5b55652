#include "utils/name_match.h"

#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "utils/name_match_keys.h"
#include "utils/pinyin.h"

namespace utils {
namespace {

TEST(NameMatchTest, Substring) {
  struct Case {
    const char* text;
    const char* pattern;
    int score;
    const char* highlight;
  } cases[] = {
      {"xxabc", "abc", 10, "??abc"},
      {"abcxx", "abc", 2, "abc??"},
      {"abcabc", "abc", 2, "abc???"},
      {"xxabc", "abd", 0, ""},
  };
  for (const Case& c : cases) {
    std::string highlight;
    EXPECT_EQ(MatchSubstring(c.text, c.pattern, &highlight), c.score) << c.text;
    EXPECT_EQ(highlight, c.highlight) << c.text;
    EXPECT_EQ(MatchSubstring(c.text, c.pattern, nullptr), c.score);
  }
  std::u16string wide;
  EXPECT_EQ(MatchSubstringWide(u"中国abc", u"abc", &wide), 10);
  EXPECT_EQ(wide, u"??abc");
  EXPECT_EQ(MatchSubstringWide(u"中国abc", u"中国", &wide), 2);
  EXPECT_EQ(wide, u"中国???");
  EXPECT_EQ(MatchSubstringWide(u"中国", u"国中", nullptr), 0);
}

TEST(NameMatchTest, ContactNames) {
  struct Case {
    bool fuzzy;
    bool t9;
    const char16_t* name;
    const char* pattern;
    int score;
    const char* highlight;
  } cases[] = {
      {false, false, u"张三", "zs", 19, "Zhang San"},
      {false, false, u"张三", "zhangsan", 13, "ZHANG SAN"},
      {false, false, u"张三", "zhs", 7, "ZHang San"},
      {true, false, u"张三", "zangsan", 13, "ZHANG SAN"},
      {false, false, u"张三", "zangsan", 0, ""},
      {false, true, u"张三", "94", 4, "ZHang san"},
      {false, true, u"张三", "726", 5, "zhang SAN"},
      {false, true, u"张三", "97", 19, "Zhang San"},
      {false, false, u"张三", "s", 2, "zhang San"},
      {false, false, u"张三", "sz", 0, ""},
      {false, false, u"张三", "zhangx", 0, ""},
      {false, false, u"张三", "", 0, ""},
      {false, false, u"", "z", 0, ""},
      // Names longer than eight characters are never tried.
      {false, false, u"张三张三张三张三张", "z", 0, ""},
      {false, false, u"张三张三张三张三", "z", 4, "Zhang san zhang san zhang san zhang san"},
      // A character with several readings matches through any of them.
      {false, false, u"率", "lv", 10, "LV"},
      {false, false, u"率", "shuai", 10, "SHUAI"},
      {false, false, u"王率", "ws", 19, "Wang Shuai"},
      // Fuzzy pairs, from the reading's letter to the typed one only.
      {true, false, u"李", "ni", 10, "LI"},
      {false, false, u"李", "ni", 0, ""},
      {true, false, u"你", "li", 0, ""},
      {true, false, u"方", "hang", 10, "FANG"},
      {true, true, u"李", "64", 10, "LI"},
      {true, false, u"陈", "cen", 10, "CHEN"},
      // Latin letters and digits are one-letter readings; other characters drop out.
      {false, false, u"Tom 张", "tz", 7, "T o m Zhang"},
      {false, true, u"A1", "21", 25, "A 1"},
  };
  for (const Case& c : cases) {
    std::string highlight = "stale";
    EXPECT_EQ(MatchContactName(c.fuzzy, c.t9, c.name, c.pattern, &highlight), c.score)
        << c.pattern;
    EXPECT_EQ(highlight, c.highlight) << c.pattern;
    EXPECT_EQ(MatchContactName(c.fuzzy, c.t9, c.name, c.pattern, nullptr), c.score);
  }
}

// The first positive ScoreReadingMatch over every combination of readings,
// walked in full: what MatchContactName must give, however it gets there.
int ReferenceMatch(bool fuzzy, bool t9, const std::u16string& name, const std::string& pattern,
                   std::string* highlight) {
  highlight->clear();
  if (name.empty() || name.size() > 8 || pattern.empty()) return 0;
  std::vector<std::vector<const char*>> chars;
  for (char16_t c : name) {
    PinyinReadings readings;
    GetPinyinReadings(c, &readings);
    if (readings.count > 0) chars.emplace_back(readings.readings, readings.readings + readings.count);
  }
  std::vector<size_t> index(chars.size(), 0);
  for (;;) {
    std::vector<const char*> combination;
    for (size_t i = 0; i < chars.size(); ++i) combination.push_back(chars[i][index[i]]);
    int score = ScoreReadingMatch(fuzzy, t9, static_cast<int>(combination.size()),
                                  combination.data(), pattern, highlight);
    if (score > 0) return score;
    int digit = static_cast<int>(chars.size()) - 1;
    while (digit >= 0 && ++index[digit] == chars[digit].size()) index[digit--] = 0;
    if (digit < 0) return 0;
  }
}

TEST(NameMatchTest, SameResultAsWalkingEveryCombination) {
  const char16_t* names[] = {u"张三", u"曾乐行", u"单长著", u"率朝重行", u"Li 华 2", u"陈思涵",
                             u"著著著著", u"区仇朴查解"};
  const char* queries[] = {"zhangsan", "zengyuexing", "shanzhangzhu", "lvzhaochongxing", "li2",
                           "csh",      "zhezhuozhao", "ouqiupiaozhaxie", "chenshihan", "hx",
                           "94267726", "936",         "ls",              "nvhang",     "xzz"};
  for (const char16_t* name : names) {
    for (const char* query : queries) {
      const std::string text = query;
      for (size_t n = 1; n <= text.size(); ++n) {
        const std::string typed = text.substr(0, n);
        for (int flags = 0; flags < 4; ++flags) {
          const bool fuzzy = flags & 1;
          const bool t9 = flags & 2;
          std::string expected_highlight, highlight;
          int expected = ReferenceMatch(fuzzy, t9, name, typed, &expected_highlight);
          EXPECT_EQ(MatchContactName(fuzzy, t9, name, typed, &highlight), expected) << typed;
          EXPECT_EQ(highlight, expected_highlight) << typed;
        }
      }
    }
  }
}

// A name prepared once and matched with prepared queries gives what the
// full walk gives, for generated names and patterns of every kind: several
// readings per character, readings holding a space or '^', Latin letters,
// digits, characters without readings, and typed characters no reading has.
TEST(NameMatchTest, PreparedNamesMatchAsTheFullWalk) {
  const char16_t kChars[] = u"张三曾乐行单长著率朝重和女诶李方陈思涵华区仇朴查解你好Ab7 -";
  const char kTyped[] = "zhcsanlfreiuogvxwy2345679 ^0Z";
  std::mt19937 random(11);
  for (int n = 0; n < 3000; ++n) {
    std::u16string name;
    for (int k = 0, length = random() % 10; k < length; ++k)
      name += kChars[random() % (std::size(kChars) - 1)];
    const NameMatchKeys keys(name);
    std::string pattern;
    for (int k = 0, length = 1 + random() % 7; k < length; ++k)
      pattern += kTyped[random() % (std::size(kTyped) - 1)];
    for (int flags = 0; flags < 4; ++flags) {
      const bool fuzzy = flags & 1;
      const bool t9 = flags & 2;
      // Keypad queries are mostly digits, so that some of them match.
      std::string typed = pattern;
      if (t9) {
        for (char& c : typed) c = T9DigitOf(c) ? T9DigitOf(c) : c;
      }
      std::string expected_highlight, highlight = "stale";
      const int expected = ReferenceMatch(fuzzy, t9, name, typed, &expected_highlight);
      const NameMatchKeys::Query query(fuzzy, t9, typed);
      EXPECT_EQ(keys.Match(query, &highlight), expected) << typed;
      EXPECT_EQ(highlight, expected_highlight) << typed;
      EXPECT_EQ(keys.Match(query, nullptr), expected) << typed;
    }
  }
}

// Prepared names are kept in containers, so copies and moves must match as
// the original does, whether its readings are few (kept in the object) or
// many (kept apart).
TEST(NameMatchTest, CopiedAndMovedNamesMatchAsTheOriginal) {
  struct Case {
    const char16_t* name;
    const char* typed;
  } cases[] = {
      {u"张三", "zs"},
      {u"曾乐行", "zyx"},
      {u"区仇朴查解", "oqpzx"},
      {u"率朝重行单", "lzchs"},
  };
  for (const Case& c : cases) {
    const NameMatchKeys original(c.name);
    std::string expected_highlight;
    const int expected = original.Match(false, false, c.typed, &expected_highlight);
    ASSERT_GT(expected, 0) << c.typed;

    NameMatchKeys copied(original);
    NameMatchKeys assigned(u"曾乐行单长著");  // replaced, with many readings of its own
    assigned = original;
    NameMatchKeys moved_from(original);
    const NameMatchKeys moved(std::move(moved_from));
    const NameMatchKeys* const all[] = {&copied, &assigned, &moved};
    for (const NameMatchKeys* keys : all) {
      std::string highlight;
      EXPECT_EQ(keys->Match(false, false, c.typed, &highlight), expected) << c.typed;
      EXPECT_EQ(highlight, expected_highlight) << c.typed;
    }
  }
}

TEST(NameMatchTest, ScoreReadingsDirectly) {
  const char* readings[] = {"zhang", "san"};
  std::string highlight;
  EXPECT_EQ(ScoreReadingMatch(false, false, 2, readings, "zsan", &highlight), 2 + 3 + 2 + 3);
  EXPECT_EQ(highlight, "Zhang SAN");
  EXPECT_EQ(ScoreReadingMatch(false, false, 0, readings, "z", &highlight), 0);
  EXPECT_EQ(highlight, "");
}

}  // namespace
}  // namespace utils
