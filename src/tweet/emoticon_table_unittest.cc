/*
 * Checks the emoticon table with PCRE2 in 16-bit mode. Each pattern is matched anchored at the
 * start of the text and without regard to case. FirstMatchingRow walks the rows in table order and
 * reports the first row that matches, with its matched length. The tests cover the row count and
 * that rows are distinct, that each text is its pattern without backslashes, that each code parses
 * back to its own row, the table order, and texts that must stay plain.
 */
#include "tweet/emoticon_table.h"

// This must come before the include so that pcre2.h selects the 16-bit API, which fits char16_t
// strings.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <set>
#include <string>

#include "gtest/gtest.h"

namespace {

// Matches "^" and the row's pattern at the start of `text`, case-insensitive,
// as the styled text's emoticon parser does. Returns the length matched, or
// -1 when the row does not match.
int MatchAtStart(const EmoticonEntry& row, const std::u16string& text) {
  // The caret anchors the match at the text's start. Without it, a code later in the text would
  // match, which the x[微笑] case rules out.
  std::u16string pattern = u"^" + std::u16string(row.pattern);
  int error = 0;
  PCRE2_SIZE offset = 0;
  // PCRE2_UTF reads the 16-bit units as UTF-16, so each Chinese character counts as one unit.
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(),
                    PCRE2_UTF | PCRE2_CASELESS, &error, &offset, nullptr);
  EXPECT_NE(nullptr, code) << row.image_name;
  // A pattern that fails to compile is reported by the expectation above, then treated as no
  // match.
  if (!code) return -1;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  int found = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.c_str()), text.size(), 0, 0,
                          match, nullptr);
  // ovector[1] is the end offset in code units. Because matching starts at offset 0, this is the
  // matched length: 4 for [怒了].
  int length = found > 0 ? static_cast<int>(pcre2_get_ovector_pointer(match)[1]) : -1;
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  return length;
}

// The row that wins at the start of `text` walking the table in order, or -1.
int FirstMatchingRow(const std::u16string& text, int* length) {
  for (int i = 0; i < EmoticonTableCount; ++i) {
    int matched = MatchAtStart(EmoticonTable[i], text);
    if (matched >= 0) {
      *length = matched;
      return i;
    }
  }
  return -1;
}

TEST(EmoticonTableTest, HasTwentyRowsWithDistinctImagesAndCodes) {
  // The two sets catch any duplicate image name or code. The checks on the first and last names
  // pin down both ends of the table.
  ASSERT_EQ(20, EmoticonTableCount);
  std::set<std::u16string> images;
  std::set<std::u16string> texts;
  for (int i = 0; i < EmoticonTableCount; ++i) {
    images.insert(EmoticonTable[i].image_name);
    texts.insert(EmoticonTable[i].text);
  }
  EXPECT_EQ(20u, images.size());
  EXPECT_EQ(20u, texts.size());
  EXPECT_EQ(u"emo_im_beyond_endurance", std::u16string(EmoticonTable[0].image_name));
  EXPECT_EQ(u"emo_im_wicked", std::u16string(EmoticonTable[19].image_name));
}

TEST(EmoticonTableTest, EveryTextIsItsPatternUnescaped) {
  for (int i = 0; i < EmoticonTableCount; ++i) {
    std::u16string unescaped;
    for (const char16_t* c = EmoticonTable[i].pattern; *c; ++c)
      if (*c != u'\\') unescaped += *c;
    EXPECT_EQ(std::u16string(EmoticonTable[i].text), unescaped) << i;
  }
}

TEST(EmoticonTableTest, AnInsertedCodeParsesBackToItsOwnRow) {
  for (int i = 0; i < EmoticonTableCount; ++i) {
    // A second code follows at once. This shows the match stops at the first closing bracket
    // instead of running across both codes.
    std::u16string text = std::u16string(EmoticonTable[i].text) + u"[微笑]后面";
    int length = 0;
    EXPECT_EQ(i, FirstMatchingRow(text, &length)) << i;
    EXPECT_EQ(static_cast<int>(std::u16string(EmoticonTable[i].text).size()), length);
  }
}

// Rows are tried in table order, each anchored at the start: the code at
// the start decides, whatever rows come earlier in the table.
TEST(EmoticonTableTest, RowsAreTriedInTableOrderAtTheStartOnly) {
  const char16_t* const order[] = {
      u"emo_im_beyond_endurance", u"emo_im_bad_smile", u"emo_im_big_smile",
      u"emo_im_i_have_no_idea", u"emo_im_cry", u"emo_im_the_devil", u"emo_im_embarrassed",
      u"emo_im_greeding", u"emo_im_just_out", u"emo_im_misdoubt", u"emo_im_pretty_smile",
      u"emo_im_rockn_roll", u"emo_im_shame", u"emo_im_sigh", u"emo_im_smile",
      u"emo_im_surprise", u"emo_im_unbelievable", u"emo_im_unhappy", u"emo_im_what",
      u"emo_im_wicked"};
  for (int i = 0; i < EmoticonTableCount; ++i)
    EXPECT_EQ(std::u16string(order[i]), EmoticonTable[i].image_name) << i;

  // Each text starts with one code and follows it with a code from earlier or later in the table.
  // [生气] at row 19 wins over [怒了] at row 0 because only the start is tried. Lengths count UTF-16
  // units including the brackets, so [没办法] is 5 and [汗] is 3.
  const struct {
    const char16_t* text;
    int row;
    int length;
  } cases[] = {
      {u"[生气][怒了]", 19, 4},
      {u"[怒了][生气]", 0, 4},
      {u"[汗][没办法]", 8, 3},
      {u"[没办法][汗]", 3, 5},
  };
  for (const auto& c : cases) {
    int length = 0;
    EXPECT_EQ(c.row, FirstMatchingRow(c.text, &length)) << c.row;
    EXPECT_EQ(c.length, length) << c.row;
  }
}

TEST(EmoticonTableTest, TextsThatAreNotCodesStayPlain) {
  // [开心] is not in the table, 微笑 has no brackets and [微笑 is never closed. x[微笑] does not start
  // with the code, 【微笑】 uses full-width brackets, and the empty string has nothing to match.
  const char16_t* const texts[] = {u"[开心]", u"微笑", u"[微笑", u"x[微笑]", u"【微笑】", u""};
  for (const char16_t* text : texts) {
    int length = 0;
    EXPECT_EQ(-1, FirstMatchingRow(text, &length)) << std::u16string(text).size();
  }
}

}  // namespace
