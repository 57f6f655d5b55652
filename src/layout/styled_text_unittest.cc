// Styled text: what the pattern sets make of texts, and how the runs wrap
// and measure with a fixed-width measure (10 pixels a character, lines 12
// high) and, beside the platform's text drawing, in the default font.
#include "layout/styled_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/gfx/font.h"
#include "base/scoped_refptr.h"
#include "base/utf_string_conversions.h"
#include "layout/run_layout.h"
#include "layout/style_run.h"
#include "layout/styled_text_parser.h"
#include "layout/text_patterns.h"
#include "platform/gdi/line_break.h"
#include "platform/windows.h"

namespace layout {
namespace {

// Every character is char_width wide whatever it is, so widths count characters: FitCount reports
// count * char_width as the extent and fits max_extent / char_width of them, e.g. 5 characters in
// 45 fit 4 with an extent of 50. Key() names both numbers, so measures of other sizes count as
// another font for the remembered size.
class FixedMeasure : public TextMeasure {
 public:
  explicit FixedMeasure(int char_width = 10, int line_height = 12)
      : char_width_(char_width), line_height_(line_height) {}
  int LineHeight() const override { return line_height_; }
  int FitCount(const char16_t* /*text*/, int count, int max_extent, int* extent) const override {
    *extent = count * char_width_;
    // Negative room fits nothing; the division alone would give -1 for -15 / 10.
    if (max_extent < 0) return 0;
    return std::min(count, max_extent / char_width_);
  }
  std::string Key() const override {
    return std::to_string(char_width_) + "x" + std::to_string(line_height_);
  }

 private:
  int char_width_;
  int line_height_;
};

// Every drawing as "text@x,y" or "[image]@x,y/size".
class RecordingDrawer : public RunDrawer {
 public:
  // Colour and box size are ignored, so the expected lists hold only the text and its position.
  void DrawText(const std::u16string& text, SkColor /*color*/, int x, int y, int /*width*/,
                int /*height*/) override {
    calls.push_back(WideToUTF8(text) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  void DrawImage(const std::u16string& name, int x, int y, int size) override {
    calls.push_back("[" + WideToUTF8(name) + "]@" + std::to_string(x) + "," + std::to_string(y) +
                    "/" + std::to_string(size));
  }
  std::vector<std::string> calls;
};

// Knows a fixed set of names and remembers every name it was asked about.
class FakeUsers : public KnownUsers {
 public:
  explicit FakeUsers(std::set<std::u16string> names) : names_(std::move(names)) {}
  // Every lookup is recorded, found or not, so cases can list exactly which names the mention
  // parser tried.
  bool HasUserNamed(const std::u16string& name) override {
    asked.push_back(name);
    return names_.count(name) != 0;
  }
  std::vector<std::u16string> asked;

 private:
  std::set<std::u16string> names_;
};

// Renders the runs as one string for comparison; the casts rely on kind() naming the run's class,
// a MentionRun being a TextRun.
std::string Describe(const StyledText& text) {
  std::string out;
  for (const auto& run : text.runs()) {
    if (!out.empty()) out += " | ";
    switch (run->kind()) {
      case StyleRun::kText:
        out += "T:" + WideToUTF8(static_cast<TextRun*>(run.get())->text());
        break;
      case StyleRun::kLink: {
        auto* link = static_cast<LinkRun*>(run.get());
        out += "L:" + WideToUTF8(link->text()) + ">" + WideToUTF8(link->target());
        break;
      }
      case StyleRun::kMention:
        out += "M:" + WideToUTF8(static_cast<TextRun*>(run.get())->text());
        break;
      case StyleRun::kLineBreak:
        out += "B";
        break;
      case StyleRun::kEmoticon:
        out += "E:" + WideToUTF8(static_cast<EmoticonRun*>(run.get())->image_name());
        break;
    }
  }
  return out;
}

// The chat screen's set: line feeds, links and emoticons.
void MakeChatSet(StyledTextParser* parser) {
  // Links are tried before emoticons, both after the line-break parser that every new set starts
  // with.
  parser->AddElementParser(std::make_unique<LinkParser>());
  parser->AddElementParser(std::make_unique<EmoticonParser>());
}

TEST(StyledTextParserTest, PatternSetsMakeTheirRuns) {
  struct Case {
    const char16_t* text;
    const char* runs;
  } cases[] = {
      {u"ab\ncd", "T:ab | B | T:cd"},
      {u"\n\n", "B | B"},
      {u"", ""},
      {u"<a href=\"x\">go</a>!", "L:go>x | T:!"},
      {u"see <a class=\"c\" HREF=\"http://w/?q=1\">链接</A> now",
       "T:see  | L:链接>http://w/?q=1 | T: now"},
      // The tag must start exactly "<a".
      {u"<A href=\"x\">go</a>!", "T:<A href=\"x\">go</a>!"},
      {u"<a href=\"x\">never closed", "T:<a href=\"x\">never closed"},
      {u"<abbr href=\"x\">go</a>", "T:<abbr href=\"x\">go</a>"},
      // The target ends at its own closing quote.
      {u"<a href=\"x\" title=\"t\">go</a>", "L:go>x"},
      {u"hi[微笑][大笑]", "T:hi | E:emo_im_smile | E:emo_im_big_smile"},
      {u"[微笑", "T:[微笑"},
      {u"a\n[泪奔]\n", "T:a | B | E:emo_im_cry | B"},
  };
  // One set and one StyledText serve every case: Parse clears the runs first, so each expectation
  // holds only that case's runs.
  StyledTextParser parser;
  MakeChatSet(&parser);
  scoped_refptr<StyledText> text(new StyledText);
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.text));
    EXPECT_TRUE(parser.Parse(c.text, text.get()));
    EXPECT_EQ(c.runs, Describe(*text));
  }
}

// Names are looked up from two characters up and the first known one wins, so "@abcd!" gives "@ab"
// though "abcd" is known; the asked lists show the lengths tried in order and that no lookup goes
// past the text's end.
TEST(StyledTextParserTest, MentionsTakeTheShortestKnownNameAndNeverReadPastTheEnd) {
  FakeUsers users({u"ab", u"abcd", u"张三"});
  struct Case {
    const char16_t* text;
    const char* runs;
    // Every name the user list was asked about, in order.
    std::vector<std::u16string> asked;
  } cases[] = {
      {u"@abcd!", "M:@ab | T:cd!", {u"ab"}},
      {u"hi @张三", "T:hi  | M:@张三", {u"张三"}},
      // At the text's end only the characters that are there are asked.
      {u"x@a", "T:x@a", {}},
      {u"@xy", "T:@xy", {u"xy"}},
      {u"@xyz", "T:@xyz", {u"xy", u"xyz"}},
      // Names are two to four characters long.
      {u"@vwxyz!", "T:@vwxyz!", {u"vw", u"vwx", u"vwxy"}},
      {u"@", "T:@", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.text));
    // A fresh set for each case with only the line-break and mention parsers; the shared user
    // list's record is cleared so each case sees only its own lookups.
    StyledTextParser parser;
    parser.AddElementParser(std::make_unique<MentionParser>(&users));
    users.asked.clear();
    scoped_refptr<StyledText> text(new StyledText);
    parser.Parse(c.text, text.get());
    EXPECT_EQ(c.runs, Describe(*text));
    EXPECT_EQ(c.asked, users.asked);
  }
}

// The bracket form numbers the names given with AddName from 0, so [@1] is bob; with an empty user
// list the match cannot come from name lookup. Out-of-range, spaced, unclosed, empty and
// overflowing numbers stay text.
TEST(StyledTextParserTest, NumberedMentionsNameTheParsersRecords) {
  FakeUsers users({});
  struct Case {
    const char16_t* text;
    const char* runs;
  } cases[] = {
      {u"[@1]x", "M:@bob | T:x"},
      {u"[@0][@1]", "M:@amy | M:@bob"},
      {u"[@2]", "T:[@2]"},
      {u"[@ 1]", "T:[@ 1]"},
      {u"[@1", "T:[@1"},
      {u"[@]", "T:[@]"},
      {u"[@99999999999999999999]", "T:[@99999999999999999999]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.text));
    StyledTextParser parser;
    auto mention = std::make_unique<MentionParser>(&users);
    mention->AddName(u"amy");
    mention->AddName(u"bob");
    parser.AddElementParser(std::move(mention));
    scoped_refptr<StyledText> text(new StyledText);
    parser.Parse(c.text, text.get());
    EXPECT_EQ(c.runs, Describe(*text));
  }
}

TEST(StyledTextParserTest, OnlyDecimalDigitsNumberAMention) {
  FakeUsers users({});
  StyledTextParser parser;
  auto mention = std::make_unique<MentionParser>(&users);
  // Twelve names, aaa to lll, so indices 9 and 10 exist and a ':' or '/' read as a digit would
  // make a mention instead of text.
  for (char16_t c = u'a'; c <= u'l'; ++c) mention->AddName(std::u16string(3, c));
  parser.AddElementParser(std::move(mention));
  struct Case {
    const char16_t* text;
    const char* runs;
  } cases[] = {
      {u"[@11]", "M:@lll"},
      // ':' follows '9' and '/' precedes '0': as digits they would count 10
      // and 9 (1 * 10 - 1).
      {u"[@:]", "T:[@:]"},
      {u"[@1/]", "T:[@1/]"},
      {u"[@\uFF11]", "T:[@\uFF11]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUTF8(c.text));
    scoped_refptr<StyledText> text(new StyledText);
    parser.Parse(c.text, text.get());
    EXPECT_EQ(c.runs, Describe(*text));
  }
}

// The feed set finds users through the list given to SetKnownUsers, which is cleared again before
// the local fake goes away; the second check expects the same set back on every call.
TEST(StyledTextParserTest, TheFeedSetIsMadeOnFirstUseWithAllFourPatterns) {
  FakeUsers users({u"ab"});
  SetKnownUsers(&users);
  scoped_refptr<StyledText> text(new StyledText);
  FeedPatternSet()->Parse(u"@ab <a href=\"u\">l</a>[微笑]\n", text.get());
  EXPECT_EQ("M:@ab | T:  | L:l>u | E:emo_im_smile | B", Describe(*text));
  EXPECT_EQ(FeedPatternSet(), FeedPatternSet());
  SetKnownUsers(nullptr);
}

// Each case is measured and then painted with the same 10-by-12 measure. A height is 12 a line;
// the width is the asked one once there is more than one line, else that line's extent.
// "abcdefghij" in 45 fits 45 / 10 = 4 a line: abcd, efgh, ij, 36 high and 45 wide. An empty text
// has no runs and ends at (0, 0): 0 wide, one line high. A lone "a" in 5 is drawn whole and its
// line measures max(10, 5) = 10.
TEST(StyledTextTest, RunsWrapAndMeasure) {
  struct Case {
    const char* what;
    const char16_t* text;
    int width;
    int measured_width;
    int measured_height;
    std::vector<std::string> drawn;  // painted at (0, 0) within `width`
  } cases[] = {
      {"one line measures its own width", u"hello", 100, 50, 12, {"hello@0,0"}},
      {"a long word breaks where it stops fitting", u"abcdefghij", 45, 45, 36,
       {"abcd@0,0", "efgh@0,12", "ij@0,24"}},
      {"the blank at a break is dropped", u"ab cd", 40, 40, 24, {"ab@0,0", "cd@0,12"}},
      {"narrower than one character still ends", u"abc", 5, 5, 36,
       {"a@0,0", "b@0,12", "c@0,24"}},
      {"a negative width still ends", u"ab", -7, -7, 24, {"a@0,0", "b@0,12"}},
      {"Chinese wraps anywhere", u"你好世界朋友们", 35, 35, 36,
       {"你好世@0,0", "界朋友@0,12", "们@0,24"}},
      {"an empty text is one line high", u"", 100, 0, 12, {}},
      {"a line feed starts the next line", u"ab\ncd", 100, 100, 24, {"ab@0,0", "cd@0,12"}},
      {"an emoticon that does not fit goes below", u"abcd[微笑]", 50, 50, 24,
       {"abcd@0,0", "[emo_im_smile]@0,12/12"}},
      {"a link run wraps like text", u"<a href=\"x\">abc def</a>", 50, 50, 24,
       {"abc@0,0", "def@0,12"}},
      // Lines break where the platform's text drawing breaks them.
      {"the blanks at a break are dropped", u"ab   cd ef", 50, 50, 24, {"ab@0,0", "cd ef@0,12"}},
      {"blanks that start a paragraph stay", u"  ab", 100, 40, 12, {"  ab@0,0"}},
      {"blanks past the edge at the end hang there", u"abcd   ", 40, 40, 12, {"abcd@0,0"}},
      {"a blank after a link is dropped at the break", u"<a href=\"x\">abcd</a> ef", 40, 40,
       24, {"abcd@0,0", "ef@0,12"}},
      {"a closing mark stays with its character", u"你好世界。", 40, 40, 24,
       {"你好世@0,0", "界。@0,12"}},
      {"every closing mark", u"好的，几点？", 20, 20, 48,
       {"好@0,0", "的，@0,12", "几@0,24", "点？@0,36"}},
      {"and a Latin one", u"ab cd,", 50, 50, 24, {"ab@0,0", "cd,@0,12"}},
      {"an opening mark stays with what follows", u"看了《书》", 30, 30, 24,
       {"看了@0,0", "《书》@0,12"}},
      {"a word too wide for any line is cut", u"ab abcdefgh", 50, 50, 36,
       {"ab@0,0", "abcde@0,12", "fgh@0,24"}},
      {"a word after an emoticon goes to the next line whole", u"[微笑]abcdef", 50, 50, 36,
       {"[emo_im_smile]@0,0/12", "abcde@0,12", "f@0,24"}},
      {"an emoticon goes down with the mark after it", u"hi[微笑]。", 40, 40, 24,
       {"hi@0,0", "[emo_im_smile]@0,12/12", "。@12,12"}},
      {"a link goes down with the mark after it", u"ab <a href=\"x\">cd</a>，", 50, 50, 24,
       {"ab@0,0", "cd@0,12", "，@20,12"}},
      {"a line takes all that fits, however long the text",
       u"0123456789 0123456789 0123456789 0123456789 0123456789 0123456789", 500, 500, 24,
       {"0123456789 0123456789 0123456789 0123456789@0,0", "0123456789 0123456789@0,12"}},
      {"blanks past the edge end the line at the edge", u"abcd   ", 45, 45, 12, {"abcd@0,0"}},
      {"a character wider than the line measures its own width", u"a", 5, 10, 12, {"a@0,0"}},
      {"a word cut short keeps its pairs whole", u"\U0001F600\U0001F600\U0001F600", 35, 35, 24,
       {"\U0001F600\U0001F600@0,0", "\U0001F600@0,12"}},
      {"a link that may start a line leaves the text before it", u"你好<a href=\"x\">世界</a>",
       25, 25, 24, {"你好@0,0", "世界@0,12"}},
      {"only the word that starts a link is kept with the text before it",
       u"uv xy<a href=\"x\">ab cd</a>", 75, 75, 24, {"uv xy@0,0", "ab@50,0", "cd@0,12"}},
      {"an opening mark goes down with the emoticon after it", u"看了《[微笑]", 35, 35, 24,
       {"看了@0,0", "《@0,12", "[emo_im_smile]@10,12/12"}},
      {"an emoticon that starts a line stays on it", u"[微笑]。", 15, 15, 24,
       {"[emo_im_smile]@0,0/12", "。@0,12"}},
  };
  FixedMeasure measure;
  StyledTextParser parser;
  MakeChatSet(&parser);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_refptr<StyledText> text(new StyledText);
    parser.Parse(c.text, text.get());
    // The height starts at -1 so an untouched value cannot match any expected one.
    int width = c.width, height = -1;
    text->CalculateSize(measure, &width, &height);
    EXPECT_EQ(c.measured_width, width);
    EXPECT_EQ(c.measured_height, height);
    RecordingDrawer drawer;
    // Painting gets the asked width, not the measured one, so the drawn lines must agree with what
    // was measured at that width.
    text->Paint(measure, &drawer, 0, 0, c.width);
    EXPECT_EQ(c.drawn, drawer.calls);
  }
}

// Counts the characters it is asked to measure.
class CountingMeasure : public FixedMeasure {
 public:
  // Adds up the characters handed to FitCount over all calls; mutable because FitCount is const.
  int FitCount(const char16_t* text, int count, int max_extent, int* extent) const override {
    measured += count;
    return FixedMeasure::FitCount(text, count, max_extent, extent);
  }
  mutable int64_t measured = 0;
};

std::u16string Repeat(const std::u16string& piece, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Blanks at breaks are dropped when drawn, so texts are compared by their other characters.
int NonBlanks(const std::u16string& text) {
  int count = 0;
  for (char16_t c : text) count += c != u' ';
  return count;
}

// Long single-run texts check that measuring stays proportional to each line. Measures start at 32
// characters and double until one does not fit whole, so the bound allows four measured characters
// per character of text plus 40 a line, enough for the first 32-character measure even where a
// line holds one character.
TEST(StyledTextTest, ALineMeasuresOnlyWhatCanFitOnIt) {
  struct Case {
    const char* what;
    std::u16string text;
    int width;
  } cases[] = {
      {"words", Repeat(u"abcd efgh ", 5000), 200},
      {"Chinese", Repeat(u"你好世界朋友", 8000), 200},
      {"one long word", Repeat(u"x", 50000), 200},
      {"wide lines", Repeat(u"ab ", 20000), 5000},
      {"one character a line", Repeat(u"yz", 20000), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scoped_refptr<StyledText> text(new StyledText);
    // A set with only the line-break parser, so each text stays one TextRun.
    StyledTextParser().Parse(c.text, text.get());
    CountingMeasure measure;
    int width = c.width, height = 0;
    text->CalculateSize(measure, &width, &height);
    const int64_t n = static_cast<int64_t>(c.text.size());
    EXPECT_LE(measure.measured, 4 * n + 40 * (height / measure.LineHeight()));
    // Nothing is lost on the way: every line is drawn, with all the text.
    RecordingDrawer drawer;
    text->Paint(measure, &drawer, 0, 0, c.width);
    // One DrawText a line, so height / 12 counts the calls: "yz" repeated 20000 times in width 5
    // makes 40000 lines of one character.
    EXPECT_EQ(height / measure.LineHeight(), static_cast<int>(drawer.calls.size()));
    int drawn = 0;
    for (const std::string& call : drawer.calls)
      drawn += NonBlanks(UTF8ToWide(call.substr(0, call.rfind('@'))));
    EXPECT_EQ(NonBlanks(c.text), drawn);
  }
}

// Measures a surrogate pair as one character, but half a pair left at the
// end of what it is given as a box three characters wide, as a font does.
class PairMeasure : public FixedMeasure {
 public:
  // A low surrogate adds no width and fits only when everything before it fits; a high surrogate
  // that is the last unit given costs 30 instead of 10, so a measure ending between the halves
  // reads wider.
  int FitCount(const char16_t* text, int count, int max_extent, int* extent) const override {
    int fit = 0;
    *extent = 0;
    for (int i = 0; i < count; ++i) {
      if (platform::IsLowSurrogate(text[i])) {
        if (fit == i && *extent <= max_extent) fit = i + 1;
        continue;
      }
      const bool lone = platform::IsHighSurrogate(text[i]) && i + 1 == count;
      *extent += lone ? 30 : 10;
      if (fit == i && *extent <= max_extent) fit = i + 1;
    }
    return fit;
  }
};

TEST(StyledTextTest, APairAtTheEndOfAMeasureIsMeasuredWhole) {
  // The pair takes units 31 and 32: a first measure of 32 units would end
  // between its halves.
  const std::u16string text = Repeat(u"a", 31) + u"\U0001F600 bbbb";
  // Measured whole, 31 a's and the pair are 320 wide and fit 330, while a lone half counted as 30
  // would make 340; the blank then hangs and bbbb needs 40 more, so the first line ends after the
  // pair.
  scoped_refptr<StyledText> styled(new StyledText);
  StyledTextParser().Parse(text, styled.get());
  PairMeasure measure;
  RecordingDrawer drawer;
  styled->Paint(measure, &drawer, 0, 0, 330);
  EXPECT_EQ((std::vector<std::string>{WideToUTF8(text.substr(0, 33)) + "@0,0", "bbbb@0,12"}),
            drawer.calls);
}

// Whether `c` is a mark that may not start a line.
bool IsClosingMark(char16_t c) {
  return std::u16string(u"，。？！：；、）」』》”,.?!:;)").find(c) != std::u16string::npos;
}

// Checks the wrapping against DrawTextW in the same font: for each text and width the number of
// lines and the widest line must agree.
TEST(StyledTextTest, ChatTextWrapsLikeTheRestOfTheProgram) {
  const char16_t* const texts[] = {
      u"明天一起吃饭吗？好的，几点？晚上七点在公司楼下见面，我们一起走过去。",
      u"Let's meet at the station tomorrow, shall we? OK, see you there.",
      u"好的 ok，明天见！（不见不散）「你好」他说：“再见。”",
      u"Sure thing — 没问题，see you at 7pm。",
  };
  gfx::Font font;
  FontTextMeasure measure(font);
  // The screen's device context with the font selected, so DrawTextW measures in it; the old font
  // is put back and the context released at the end.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old_font = SelectObject(dc, font.hfont());
  for (const char16_t* text : texts) {
    for (int width : {41, 77, 100, 123, 160, 201}) {
      SCOPED_TRACE(WideToUTF8(text) + " within " + std::to_string(width));
      scoped_refptr<StyledText> styled(new StyledText);
      StyledTextParser().Parse(text, styled.get());
      RecordingDrawer drawer;
      styled->Paint(measure, &drawer, 0, 0, width);
      int widest = 0;
      for (const std::string& call : drawer.calls) {
        const std::u16string line = UTF8ToWide(call.substr(0, call.rfind('@')));
        ASSERT_FALSE(line.empty());
        // (Narrower lines cut words wider than they are, as the platform does.)
        if (width >= 100) EXPECT_FALSE(line[0] == u' ' || IsClosingMark(line[0])) << call;
        int extent = 0;
        // Called with no room only to get the line's extent, as Width does in the layout code.
        measure.FitCount(line.data(), static_cast<int>(line.size()), 0, &extent);
        widest = std::max(widest, extent);
      }
      // The labels' and list rows' text drawing makes as many lines, as wide.
      RECT rect = {0, 0, width, 0};
      // DT_CALCRECT only measures: it returns the height and widens rect.right to the widest line;
      // -1 marks a null-terminated text.
      const int height = DrawTextW(dc, text, -1, &rect,
                                   DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
      EXPECT_EQ(height / measure.LineHeight(), static_cast<int>(drawer.calls.size()));
      EXPECT_EQ(rect.right, widest);
    }
  }
  SelectObject(dc, old_font);
  ReleaseDC(nullptr, dc);
}

TEST(StyledTextTest, PaintingStartsAtTheOrigin) {
  FixedMeasure measure;
  StyledTextParser parser;
  scoped_refptr<StyledText> text(new StyledText);
  // The leading line feed moves the start to (5, 30 + 12); "ab cd" is 50 wide in 40, so it breaks
  // at the blank and cd starts 12 lower, back at the left edge 5.
  parser.Parse(u"\nab cd", text.get());
  RecordingDrawer drawer;
  text->Paint(measure, &drawer, 5, 30, 40);
  EXPECT_EQ((std::vector<std::string>{"ab@5,42", "cd@5,54"}), drawer.calls);
}

TEST(StyledTextTest, ZeroWidthIsZeroHigh) {
  FixedMeasure measure;
  StyledTextParser parser;
  scoped_refptr<StyledText> text(new StyledText);
  parser.Parse(u"abc", text.get());
  // A width of 0 returns before any layout, whatever the text, and leaves the width at 0.
  int width = 0, height = -1;
  text->CalculateSize(measure, &width, &height);
  EXPECT_EQ(0, width);
  EXPECT_EQ(0, height);
}

TEST(StyledTextTest, TheRememberedSizeFollowsTheTextTheWidthAndTheFont) {
  StyledTextParser parser;
  scoped_refptr<StyledText> text(new StyledText);
  // The steps share one text, so each expectation depends on those before it; narrow is 10 wide
  // and 12 high a character, wide 20 and 16.
  FixedMeasure narrow(10, 12), wide(20, 16);
  struct Step {
    const char* what;
    const char16_t* parse;  // null: keep the text
    const FixedMeasure* measure;
    int width;
    int measured_width, measured_height;
    const char16_t* added = nullptr;  // a run added to the text before measuring
  } steps[] = {
      {"first measure", u"abcdef", &narrow, 40, 40, 24},
      {"same width and font again", nullptr, &narrow, 40, 40, 24},
      {"a new text at the same width", u"ab", &narrow, 40, 20, 12},
      {"the same width in another font", nullptr, &wide, 40, 40, 16},
      {"one line, asked again at the same width", nullptr, &wide, 40, 40, 16},
      {"another width", nullptr, &wide, 30, 30, 32},
      {"an empty text", u"", &wide, 30, 0, 16},
      {"a run added after measuring", nullptr, &wide, 30, 20, 16, u"x"},
  };
  // The remembered size is reused only while the asked width and the measure's Key match and no
  // run was added. "ab" in wide at 40 is one line, 40 by 16; at 30 it becomes a and b, 30 by 32;
  // the empty text gives 0 by 16, and the added x then gives 20 by 16, not the remembered 0.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.parse) parser.Parse(s.parse, text.get());
    if (s.added) text->AddRun(std::make_unique<TextRun>(s.added));
    int width = s.width, height = 0;
    text->CalculateSize(*s.measure, &width, &height);
    EXPECT_EQ(s.measured_width, width);
    EXPECT_EQ(s.measured_height, height);
  }
}

}  // namespace
}  // namespace layout
