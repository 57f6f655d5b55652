/*
 * Checks the splitter on blank, plain, quoted and mixed lines, and that the output of
 * QuoteProgramArguments splits back into the same list.
 */
#include "shell/program_arguments.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace shell {
namespace {

TEST(ProgramArgumentsTest, QuotedStretchesKeepTheirBlanks) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> arguments;
  } cases[] = {
      {u"", {}},
      {u"  \t ", {}},
      {u"update a b", {u"update", u"a", u"b"}},
      {u"\"update\" \"\\my phone\\wuzo\" \"\\my phone\\updater.zip\" ",
       {u"update", u"\\my phone\\wuzo", u"\\my phone\\updater.zip"}},
      {u"\"\" x", {u"", u"x"}},
      {u"pre\"fix mid\"dle", {u"prefix middle"}},
  };
  // Among the cases, a bare pair of quotes yields an empty argument, and quotes inside words only
  // join the blank-separated parts into one word.
  for (const Case& c : cases) {
    EXPECT_EQ(c.arguments, SplitProgramArguments(c.line));
  }
}

TEST(ProgramArgumentsTest, QuotedArgumentsEndWithASpaceAndSplitBack) {
  std::vector<std::u16string> arguments = {u"update", u"\\a b\\wuzo", u"\\a b\\updater.zip"};
  std::u16string line = QuoteProgramArguments(arguments);
  EXPECT_EQ(u"\"update\" \"\\a b\\wuzo\" \"\\a b\\updater.zip\" ", line);
  EXPECT_EQ(arguments, SplitProgramArguments(line));
}

}  // namespace
}  // namespace shell
