// Where wrapped lines may end, for the platform's text drawing and styled
// text alike.
#include "platform/gdi/line_break.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(LineBreakTest, PlacesBetweenTwoCharacters) {
  struct Case {
    char16_t before, after;
    bool can_break;
  } cases[] = {
      {u' ', u'a', true},       // after a blank
      {u'\t', u'a', true},      //
      {u'a', u' ', false},      // a blank hangs on its line
      {u' ', u' ', false},      //
      {u'a', u'b', false},      // inside a word
      {u'a', u'中', true},      // next to a CJK character
      {u'中', u'a', true},      //
      {u'中', u'文', true},     //
      {u'中', u'，', false},    // closing punctuation keeps off a line's start
      {u'中', u'。', false},    //
      {u'中', u'？', false},    //
      {u'中', u'）', false},    //
      {u'中', u'」', false},    //
      {u'a', u',', false},      //
      {u' ', u'，', true},      // after a blank a line may start with anything else
      {u'（', u'中', false},    // opening punctuation keeps off a line's end
      {u'《', u'书', false},    //
      {u'，', u'中', true},     //
      {u'a', u'\uFFFC', true},  // an embedded object breaks like an ideograph
      {u'\uFFFC', u'b', true},  //
      {u'\uFFFC', u'。', false},
      {char16_t{0xD83D}, char16_t{0xDE00}, false},  // never inside a surrogate pair
      {char16_t{0xD840}, char16_t{0xDFB7}, false},  // not even of an ideograph
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<int>(c.before) << " "
                                    << static_cast<int>(c.after));
    EXPECT_EQ(c.can_break, CanBreakBetween(c.before, c.after));
  }
  EXPECT_TRUE(IsBreakBlank(u' '));
  EXPECT_TRUE(IsBreakBlank(u'\t'));
  EXPECT_FALSE(IsBreakBlank(u'\u3000'));
  EXPECT_FALSE(IsBreakBlank(u'\n'));
}

TEST(LineBreakTest, TheLastAndTheNextPlaceStayInsideTheirLimits) {
  struct Case {
    const char16_t* text;
    int start, limit;
    int last, next;  // LastLineBreak(start, limit), NextLineBreak(start)
  } cases[] = {
      {u"ab cd ef", 0, 7, 6, 3},
      {u"ab cd ef", 0, 5, 3, 3},
      {u"ab cd ef", 0, 3, 3, 3},
      {u"ab cd ef", 0, 2, -1, 3},
      {u"ab cd ef", 3, 5, -1, 6},   // only after the start
      {u"ab cd ef", 6, 20, -1, 8},  // only before the end
      {u"abcdef", 0, 6, -1, 6},
      {u"你好。世界", 0, 2, 1, 1},  // not before "。"
      {u"你好。世界", 0, 3, 3, 1},  // after it
      {u"你好。世界", 1, 2, -1, 3},
      {u"（你）好", 0, 2, -1, 3},   // neither after "（" nor before "）"
      {u"", 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    const int count = static_cast<int>(text.size());
    SCOPED_TRACE(testing::Message() << "start " << c.start << " limit " << c.limit);
    EXPECT_EQ(c.last, LastLineBreak(text.data(), count, c.start, c.limit));
    EXPECT_EQ(c.next, NextLineBreak(text.data(), count, c.start));
  }
}

}  // namespace
}  // namespace platform
