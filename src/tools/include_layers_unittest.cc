#include "tools/include_layers.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "testing/test_source_dir.h"

namespace {

// A source tree of the given files, each with its text.
class IncludeLayersTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.valid()); }

  std::vector<std::string> Problems(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) {
      std::filesystem::create_directories(std::filesystem::path(folder_.Native(name)).parent_path());
      folder_.Write(name, text);
    }
    std::vector<std::string> problems;
    EXPECT_TRUE(tools::FindUpwardIncludes(folder_.Native(), &problems));
    return problems;
  }

  platform::ScopedTestFolder folder_;
};

TEST_F(IncludeLayersTest, AnIncludeMayPointDownOrSidewaysButNotUp) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> problems;
  } cases[] = {
      {"client above views", {{"src/client/a.cc", "#include \"views/v.h\"\n"}, {"src/views/v.h", ""}}, {}},
      {"client below contact",
       {{"src/client/a.cc", "// resets them\n#include \"contact/c.h\"\n"}, {"src/contact/c.h", ""}},
       {"src/client/a.cc:2: includes contact/c.h (layer contact) above its own layer client"}},
      {"a test of a lower layer",
       {{"src/views/v_unittest.cc", " #  include \"layout/l.h\"\n"}, {"src/layout/l.h", ""}},
       {"src/views/v_unittest.cc:1: includes layout/l.h (layer layout) above its own layer views"}},
      {"one layer, two folders",
       {{"src/msg/m.cc", "#include \"tweet/t.h\"\n"}, {"src/tweet/t.h", "#include \"msg/m.h\"\n"},
        {"src/msg/m.h", ""}},
       {}},
      {"http below client",
       {{"src/http/h.cc", "#include \"client/profile.h\"\n"}, {"src/client/profile.h", ""}},
       {"src/http/h.cc:1: includes client/profile.h (layer client) above its own layer http/utils/tools"}},
      {"screens are the shell's",
       {{"src/contact/ui/page.cc", "#include \"shell/window.h\"\n#include \"msg/ui/chat.h\"\n"},
        {"src/shell/window.h", ""}, {"src/msg/ui/chat.h", ""}},
       {}},
      {"a subsystem does not include its screens",
       {{"src/contact/c.cc", "#include \"contact/ui/page.h\"\n"}, {"src/contact/ui/page.h", ""}},
       {"src/contact/c.cc:1: includes contact/ui/page.h (layer shell/installhook) above its own "
        "layer contact"}},
      {"a helper stands as high as what it includes",
       {{"src/platform/p_unittest.cc", "#include \"testing/low.h\"\n#include \"testing/high.h\"\n"},
        {"src/testing/low.h", "#include \"platform/p.h\"\n"},
        {"src/testing/high.h", "#include \"testing/low.h\"\n#include \"client/login.h\"\n"},
        {"src/platform/p.h", ""}, {"src/client/login.h", ""}},
       {"src/platform/p_unittest.cc:2: includes testing/high.h (layer client, through "
        "client/login.h) above its own layer platform/gfx_kit"}},
      {"a fake of the tests folder",
       {{"src/base/b_unittest.cc", "#include \"fake/service.h\"\n"},
        {"tests/fake/service.h", "#include \"fake/reply.h\"\n"},
        {"tests/fake/reply.h", "#include \"fake/service.h\"\n#include \"app/a.h\"\n"}, {"src/app/a.h", ""}},
       {"src/base/b_unittest.cc:1: includes fake/service.h (layer app, through fake/reply.h) above "
        "its own layer base"}},
      {"headers of libraries are no layer's",
       {{"src/base/b.cc", "#include \"gtest/gtest.h\"\n#include <string>\n"}}, {}},
      {"a path up and over",
       {{"src/base/b.cc", "#include \"../msg/m.h\"\n"}, {"src/msg/m.h", ""}},
       {"src/base/b.cc:1: includes ../msg/m.h (layer msg/tweet) above its own layer base"}},
      {"a project header in angle brackets",
       {{"src/client/a.cc", "#include <vector>\n#include <contact/c.h>\n"}, {"src/contact/c.h", ""}},
       {"src/client/a.cc:2: includes contact/c.h (layer contact) above its own layer client"}},
      {"a folder without a layer", {{"src/newroom/n.cc", ""}, {"src/newroom/n.h", ""}},
       {"src/newroom: a folder that has no layer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.Native("src"));
    std::filesystem::remove_all(folder_.Native("tests"));
    EXPECT_EQ(c.problems, Problems(c.files));
  }
}

TEST_F(IncludeLayersTest, ATreeWithoutSourcesIsNotRead) {
  std::vector<std::string> problems;
  EXPECT_FALSE(tools::FindUpwardIncludes(folder_.Native(), &problems));
  EXPECT_EQ(1u, problems.size());
}

TEST(IncludeLayersOfTheTreeTest, EveryIncludePointsDown) {
  std::vector<std::string> problems;
  ASSERT_TRUE(tools::FindUpwardIncludes(wuzo_testing::TestSourceDir(), &problems));
  EXPECT_EQ(std::vector<std::string>(), problems);
}

}  // namespace
