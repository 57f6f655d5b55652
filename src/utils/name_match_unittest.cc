#include "utils/name_match.h"

#include "gtest/gtest.h"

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
