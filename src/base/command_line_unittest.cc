/*
 * Checks how lines split into program, switches and loose values over a table of lines, then
 * case-blind lookup, the item cap and the process-wide instance.
 */
#include "base/command_line.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/command_line_source.h"

namespace {

struct ParseCase {
  const char16_t* line;
  const char16_t* program;
  std::map<std::string, std::u16string> switches;
  std::vector<std::u16string> loose;
};

TEST(CommandLineTest, ParsesSwitchesAndLooseValues) {
  // These lines cover a later switch replacing an earlier one, a "--" that makes later switches
  // loose, and quotes splitting like any other text.
  const ParseCase cases[] = {
      {u"app.exe --lang=zh-CN foo", u"app.exe", {{"lang", u"zh-CN"}}, {u"foo"}},
      {u"app.exe -LANG=en /x=1=2", u"app.exe", {{"lang", u"en"}, {"x", u"1=2"}}, {}},
      {u"app.exe --lang", u"app.exe", {{"lang", u""}}, {}},
      {u"app.exe -- --lang=en", u"app.exe", {}, {u"--lang=en"}},
      {u"app.exe  a  b  ", u"app.exe", {}, {u"a", u"b"}},
      {u"app.exe --lang=zh --lang=en", u"app.exe", {{"lang", u"en"}}, {}},
      {u"  \t app.exe\t\"a b\" ", u"app.exe", {}, {u"\"a", u"b\""}},
      {u"   ", u"", {}, {}},
  };
  for (const ParseCase& c : cases) {
    CommandLine line;
    line.ParseFromString(c.line);
    EXPECT_EQ(c.program, line.program()) << "line " << c.line;
    EXPECT_EQ(c.switches, line.switches()) << "line " << c.line;
    EXPECT_EQ(c.loose, line.loose_values()) << "line " << c.line;
  }
}

TEST(CommandLineTest, LookupIgnoresCaseAndAbsentIsEmpty) {
  CommandLine line;
  line.ParseFromString(u"app.exe --Lang=zh-CN --flag");
  EXPECT_EQ(u"zh-CN", line.GetSwitchValue("LANG"));
  EXPECT_EQ("zh-CN", line.GetSwitchValueASCII("lang"));
  // A switch given without '=' is present but has an empty value, which reads the same as an
  // absent switch.
  EXPECT_EQ(u"", line.GetSwitchValue("flag"));
  EXPECT_EQ(u"", line.GetSwitchValue("missing"));
  EXPECT_EQ(u"app.exe --Lang=zh-CN --flag", line.command_line_string());
}

// The program plus 120 values makes 121 items. SplitItems keeps 100 of them, and the program takes
// one, which leaves 99.
TEST(CommandLineTest, TakesAtMostOneHundredItems) {
  std::u16string text = u"app.exe";
  for (int i = 1; i <= 120; ++i) text += u" v";
  CommandLine line;
  line.ParseFromString(text);
  EXPECT_EQ(99u, line.loose_values().size());
}

// Sets the arguments the platform reports, so Init parses a known line; the instance stays in
// place after the test.
TEST(CommandLineTest, ProcessInstanceReadsThePlatformLine) {
  const char* argv[] = {"wuzo", "--lang=en-US", "extra"};
  platform::SetProcessArguments(3, argv);
  CommandLine::Init();
  ASSERT_NE(nullptr, CommandLine::ForCurrentProcess());
  EXPECT_EQ(u"wuzo", CommandLine::ForCurrentProcess()->program());
  EXPECT_EQ("en-US", CommandLine::ForCurrentProcess()->GetSwitchValueASCII("lang"));
}

}  // namespace
