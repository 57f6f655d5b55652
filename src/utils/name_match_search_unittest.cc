#include "utils/name_match_search.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "utils/name_match_keys.h"
#include "utils/pinyin.h"

namespace utils {
namespace {

// What trying every name gives: the indices and scores of those that match.
std::vector<std::pair<uint32_t, int>> EveryNameTried(bool fuzzy, bool t9,
                                                     const std::vector<NameMatchKeys>& names,
                                                     const std::string& pattern) {
  std::vector<std::pair<uint32_t, int>> hits;
  const NameMatchKeys::Query query(fuzzy, t9, pattern);
  for (size_t i = 0; i < names.size(); ++i) {
    const int score = names[i].Match(query, nullptr);
    if (score > 0) hits.emplace_back(static_cast<uint32_t>(i), score);
  }
  return hits;
}

std::vector<std::pair<uint32_t, int>> HitsOf(const std::vector<NameSearch::Hit>& hits) {
  std::vector<std::pair<uint32_t, int>> pairs;
  for (const NameSearch::Hit& hit : hits) pairs.emplace_back(hit.index, hit.score);
  return pairs;
}

// Whether some name of `now` is missing from `before`.
bool Regains(const std::vector<std::pair<uint32_t, int>>& before,
             const std::vector<std::pair<uint32_t, int>>& now) {
  for (const auto& hit : now) {
    bool found = false;
    for (const auto& old : before) found |= old.first == hit.first;
    if (!found) return true;
  }
  return false;
}

// Keystrokes typed, removed and replaced: every step gives what trying every
// name gives. Where a step is marked `regains`, it matches a name the step
// before refused, so a search that narrowed there would miss it.
TEST(NameSearchTest, GivesWhatEveryNameTriedGivesAtEachKeystroke) {
  const std::vector<NameMatchKeys> names = {
      NameMatchKeys(u"张三"), NameMatchKeys(u"李四"),   NameMatchKeys(u"倪四"),
      NameMatchKeys(u"陈思涵"), NameMatchKeys(u"曾乐行"), NameMatchKeys(u"任思"),
      NameMatchKeys(u"方华"), NameMatchKeys(u"黄方"),   NameMatchKeys(u"Li 华 2"),
      NameMatchKeys(u"赵"),   NameMatchKeys(u""),       NameMatchKeys(u"一二三四五六七八九")};
  struct Step {
    const char* pattern;
    bool regains;
  };
  struct Case {
    bool fuzzy;
    bool t9;
    std::vector<Step> steps;
  } cases[] = {
      // Letters: grown, replaced at the front, shortened, emptied, grown
      // from empty, grown in the middle.
      {false, false,
       {{"l", true}, {"ls", false}, {"lsi", false}, {"nsi", true}, {"ns", false}, {"", false},
        {"z", true}, {"zs", false}, {"zhs", false}, {"zhas", false}, {"zhangs", false},
        {"s", true}, {"2", true}, {"l2", false}, {"lh2", false}}},
      // Fuzzy pairs one way and not the other: n takes l, l takes r, h takes
      // f, and z, c, s take zh, ch, sh.
      {true, false,
       {{"n", true}, {"ns", false}, {"ls", true}, {"lsi", false}, {"h", true}, {"hf", false},
        {"fh", true}, {"f", false}, {"zs", true}, {"zangsan", false}, {"zhangsan", false},
        {"cs", true}, {"csh", false}}},
      // Keypad digits, and letters typed among them (which no reading takes).
      {false, true,
       {{"5", true}, {"54", false}, {"547", false}, {"647", true}, {"64", false},
        {"6l", false}, {"9", true}, {"94", false}, {"942", false}, {"9426", false},
        {"2", true}, {"52", false}}},
      // Keypad digits with the fuzzy pairs.
      {true, true,
       {{"6", true}, {"67", false}, {"57", true}, {"4", true}, {"43", false}, {"34", true},
        {"9", true}, {"926", false}, {"92647", false}, {"9264726", false}}},
  };
  for (const Case& c : cases) {
    NameSearch search(c.fuzzy, c.t9, names.data(), names.size());
    std::vector<std::pair<uint32_t, int>> before;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::string(step.pattern) + (c.fuzzy ? " fuzzy" : "") + (c.t9 ? " t9" : ""));
      const auto expected = EveryNameTried(c.fuzzy, c.t9, names, step.pattern);
      const auto hits = HitsOf(search.Match(step.pattern));
      EXPECT_EQ(hits, expected);
      if (step.regains) EXPECT_TRUE(Regains(before, expected));
      before = expected;
    }
  }
}

// Random typing over generated names: characters added, the last removed,
// one replaced anywhere, or the whole pattern typed anew.
TEST(NameSearchTest, RandomTypingGivesWhatEveryNameTriedGives) {
  const char16_t kChars[] = u"张三曾乐行单长著率朝重和女李方陈思涵华区仇朴查解你好任倪Ab7 ";
  const char kTyped[] = "zhcsanlfreiuogvxwy2345679";
  std::mt19937 random(17);
  std::vector<NameMatchKeys> names;
  for (int n = 0; n < 300; ++n) {
    std::u16string name;
    for (int k = 0, length = 1 + random() % 4; k < length; ++k)
      name += kChars[random() % (std::size(kChars) - 1)];
    names.emplace_back(name);
  }
  for (int flags = 0; flags < 4; ++flags) {
    const bool fuzzy = flags & 1;
    const bool t9 = flags & 2;
    NameSearch search(fuzzy, t9, names.data(), names.size());
    std::string pattern;
    for (int step = 0; step < 400; ++step) {
      char typed = kTyped[random() % (std::size(kTyped) - 1)];
      if (t9 && T9DigitOf(typed)) typed = T9DigitOf(typed);
      switch (random() % 6) {
        case 0:
          if (!pattern.empty()) pattern.pop_back();
          break;
        case 1:
          if (!pattern.empty()) pattern[random() % pattern.size()] = typed;
          break;
        case 2:
          pattern.assign(1, typed);
          break;
        default:
          if (pattern.size() < 8) pattern += typed;
          break;
      }
      SCOPED_TRACE(pattern);
      ASSERT_EQ(HitsOf(search.Match(pattern)), EveryNameTried(fuzzy, t9, names, pattern));
    }
  }
}

// Names changed in place are all tried again after a reset, even when the
// pattern only grew.
TEST(NameSearchTest, ResetTriesEveryNameAgain) {
  std::vector<NameMatchKeys> names = {NameMatchKeys(u"张三"), NameMatchKeys(u"李四")};
  NameSearch search(false, false, names.data(), names.size());
  ASSERT_EQ(search.Match("l").size(), 1u);
  names[0] = NameMatchKeys(u"刘思");
  search.Reset();
  const std::vector<NameSearch::Hit>& hits = search.Match("ls");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].index, 0u);
  EXPECT_EQ(hits[1].index, 1u);
}

}  // namespace
}  // namespace utils
