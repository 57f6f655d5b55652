// Layouts, rich-label markup and styled texts changed at random (with a
// fixed seed, so a failure repeats) are built, laid out, measured and
// painted without a crash: whatever the text, the parser builds a tree or
// refuses it.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

#include "app/gfx/canvas.h"
#include "app/resource_bundle_test_util.h"
#include "base/message_loop.h"
#include "base/scoped_refptr.h"
#include "base/utf_string_conversions.h"
#include "layout/config_parser.h"
#include "layout/full_layout_fixture.h"
#include "layout/rich_label.h"
#include "layout/styled_text.h"
#include "layout/styled_text_parser.h"
#include "layout/text_patterns.h"

namespace layout {
namespace {

// Characters that matter to XML and to the text patterns, plus a few
// letters, digits and a Chinese character.
const char16_t kAlphabet[] = u"<>/\"'=&#;@[]\n -_ax0129f微";

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : random_(seed) {}

  std::u16string Mutate(const std::u16string& input) {
    std::u16string text = input;
    const int edits = Below(4) + 1;
    for (int i = 0; i < edits; ++i) {
      const size_t at = text.empty() ? 0 : Below(static_cast<int>(text.size()));
      const size_t span = Below(12) + 1;
      switch (Below(8)) {
        case 0:  // delete a span
          text.erase(at, span);
          break;
        case 1:  // repeat a span
          text.insert(at, text.substr(at, span));
          break;
        case 2:  // insert characters
          for (size_t k = 0; k < span; ++k) text.insert(text.begin() + at, RandomChar());
          break;
        case 3:  // replace one character
          if (!text.empty()) text[at] = RandomChar();
          break;
        case 4:  // cut the end off
          text.resize(at);
          break;
        default:  // an attribute's value, the XML kept well-formed
          ReplaceValue(&text);
          break;
      }
    }
    return text;
  }

  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  // Puts a value that tends to find edges in place of a random attribute
  // value.
  void ReplaceValue(std::u16string* text) {
    static const char16_t* const kValues[] = {
        u"",        u"0",           u"-1",          u"-2147483648", u"99999999999",
        u"#",       u"#zz",         u"#00000000",   u"fill_parent", u"wrap_content",
        u"dependon_width", u"true", u"false",       u"1e40",        u"nan",
        u"-5,-5,100000,100000",     u"1,2",         u"@",           u"@has_x",
        u"center",  u"fill",        u"vertical",    u"grid_layout", u"relative",
        u"horizontal_grid",         u"horizontal",  u"&lt;&amp;",   u"微笑"};
    std::vector<size_t> starts;
    for (size_t i = text->find(u"=\""); i != std::u16string::npos; i = text->find(u"=\"", i + 1))
      starts.push_back(i + 2);
    if (starts.empty()) return;
    size_t start = starts[Below(static_cast<int>(starts.size()))];
    size_t end = text->find(u'"', start);
    if (end == std::u16string::npos) return;
    text->replace(start, end - start, kValues[Below(sizeof(kValues) / sizeof(kValues[0]))]);
  }

 private:
  char16_t RandomChar() { return kAlphabet[Below(sizeof(kAlphabet) / sizeof(char16_t) - 1)]; }

  std::mt19937 random_;
};

class MutatedOwner : public views::View, public views::ButtonListener {
 public:
  void ButtonPressed(views::Button* /*sender*/, const views::Event& /*event*/) override {}
};

class MutatedInputTest : public testing::Test {
 protected:
  void SetUp() override { EnsureResourceBundleForTesting(); }

  // Some widgets start timers when they are made.
  base::MessageLoopForUI loop_;
};

TEST_F(MutatedInputTest, MutatedLayoutsBuildOrAreRefused) {
  Mutator mutator(20261214);
  gfx::Canvas canvas(240, 320, true);
  const int kLayouts = 2000;
  int built = 0;
  for (int i = 0; i < kLayouts; ++i) {
    std::u16string layout = mutator.Mutate(kFullLayout);
    SCOPED_TRACE(i);
    MutatedOwner owner;
    ConfigParser parser(&owner);
    if (!parser.Parse(layout)) continue;
    ++built;
    owner.SetBounds(0, 0, 240, 320);
    owner.Layout();
    owner.ProcessPaint(&canvas);
  }
  // Enough of them stay well-formed to reach the widgets.
  EXPECT_GT(built, kLayouts / 4);
}

// The "text" elements of `markup` as the label reads it (inside one root
// element), or -1 when that is not well-formed XML.
int TextElements(const std::u16string& markup) {
  TiXmlDocument document;
  document.Parse(WideToUTF8(u"<root>" + markup + u"</root>").c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error() || !document.RootElement()) return -1;
  int count = 0;
  for (const TiXmlElement* element = document.RootElement()->FirstChildElement("text"); element;
       element = element->NextSiblingElement("text"))
    ++count;
  return count;
}

// A well-formed markup gives one measured run for each of its "text"
// elements (other elements give none), a broken one no run at all (none
// left from the markup before).
TEST_F(MutatedInputTest, MutatedMarkupGivesRunsOrNone) {
  const std::u16string markup =
      u"<text font_color=\"#80ff0000\" font_size=\"20\" font_weight=\"bold\">新版本</text>"
      u"<text font_family=\"WenQuanYi Micro Hei\">v2.1</text><img src=\"a.png\"/><text>!</text>";
  Mutator mutator(7);
  gfx::Canvas canvas(240, 40, true);
  RichLabel label;
  label.SetBounds(0, 0, 240, 40);
  const int kMarkups = 2000;
  int broken = 0;
  int with_runs = 0;
  for (int i = 0; i < kMarkups; ++i) {
    SCOPED_TRACE(i);
    const std::u16string mutated = mutator.Mutate(markup);
    label.SetMarkup(mutated);
    const int elements = TextElements(mutated);
    if (elements < 0) {
      ++broken;
      EXPECT_TRUE(label.runs().empty());
    } else {
      EXPECT_EQ(static_cast<size_t>(elements), label.runs().size());
    }
    if (!label.runs().empty()) ++with_runs;
    for (const RichLabel::Run& run : label.runs()) {
      EXPECT_GE(run.width, 0);
      EXPECT_LT(run.width, 100000);
      EXPECT_GE(run.height, 0);
    }
    const gfx::Size size = label.GetPreferredSize();
    EXPECT_GE(size.width(), 0);
    EXPECT_GE(size.height(), 0);
    label.Paint(&canvas);
  }
  // Both outcomes are met often.
  EXPECT_GT(broken, kMarkups / 10);
  EXPECT_GT(with_runs, kMarkups / 10);
}

TEST_F(MutatedInputTest, MutatedTextsMeasureAndPaintAtAnyWidth) {
  const std::u16string text =
      u"@张三 看 <a href=\"http://x/\">链接 link</a>[微笑]\n[@0] some words 很长的中文句子";
  StyledTextParser parser;
  parser.AddElementParser(std::make_unique<LinkParser>());
  parser.AddElementParser(std::make_unique<EmoticonParser>());
  auto mention = std::make_unique<MentionParser>();
  mention->AddName(u"李四");
  parser.AddElementParser(std::move(mention));
  Mutator mutator(99);
  gfx::Canvas canvas(240, 320, true);
  const int widths[] = {-3, 0, 1, 5, 17, 100, 240};
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE(i);
    scoped_refptr<StyledText> styled(new StyledText);
    parser.Parse(mutator.Mutate(text), styled.get());
    for (int width : widths) {
      int w = width, h = 0;
      styled->CalculateSize(gfx::Font(), &w, &h);
      EXPECT_GE(h, 0);
      styled->Paint(&canvas, gfx::Font(), 0, 0, width);
    }
  }
}

}  // namespace
}  // namespace layout
