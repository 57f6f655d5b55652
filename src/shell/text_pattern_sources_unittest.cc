// The program's styled text finds every emoticon of the feed's table and
// mentions of the users in the user cache, once the sources are installed.
#include "shell/text_pattern_sources.h"

#include <memory>
#include <iterator>
#include <string>

#include "base/at_exit.h"
#include "contact/wuzo_user_manager.h"
#include "gtest/gtest.h"
#include "layout/style_run.h"
#include "layout/text_patterns.h"
#include "testing/program_folder_test.h"
#include "tweet/emoticon_table.h"

namespace {

class TextPatternSourcesTest : public wuzo_testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ResetFolder());
    shell::InstallTextPatternSources();
  }
  // The built-in ones again, for the tests that follow in this process.
  void TearDown() override {
    layout::SetEmoticonCatalog(nullptr);
    layout::SetKnownUsers(nullptr);
  }
  base::AtExitManager at_exit_;
};

TEST_F(TextPatternSourcesTest, EveryEmoticonOfTheTableIsFound) {
  ASSERT_EQ(EmoticonTableCount, layout::GetEmoticonCatalog()->GetCount());
  layout::EmoticonParser parser;
  for (int row = 0; row < EmoticonTableCount; ++row) {
    const std::u16string code = EmoticonTable[row].text;
    SCOPED_TRACE(row);
    int consumed = 0;
    std::unique_ptr<layout::StyleRun> run;
    ASSERT_TRUE(parser.TryParse(code + u"!", &consumed, &run));
    EXPECT_EQ(static_cast<int>(code.size()), consumed);
    ASSERT_EQ(layout::StyleRun::kEmoticon, run->kind());
    EXPECT_EQ(EmoticonTable[row].image_name,
              static_cast<layout::EmoticonRun*>(run.get())->image_name());
  }
}

TEST_F(TextPatternSourcesTest, MentionsAreOfUsersInTheCache) {
  WuzoUser known;
  known.uid = 7;
  known.realname = u"王芳";
  ASSERT_TRUE(WuzoUserManager().SaveUser(known));
  struct Case {
    const char16_t* text;
    int consumed;  // 0: no mention
  } cases[] = {{u"@王芳 你好", 3}, {u"@张三 你好", 0}, {u"王芳 你好", 0}};
  layout::MentionParser parser;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    int consumed = 0;
    std::unique_ptr<layout::StyleRun> run;
    EXPECT_EQ(c.consumed != 0, parser.TryParse(c.text, &consumed, &run));
    if (c.consumed) EXPECT_EQ(c.consumed, consumed);
  }
}

}  // namespace
