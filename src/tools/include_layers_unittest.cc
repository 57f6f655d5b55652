/*
 * Writes small source trees into a temporary folder and compares the lines FindUpwardIncludes
 * reports with the expected ones, case by case. The layer names in those lines, such as msg/tweet
 * or http/utils/tools, are the build's layer table with a layer's folders joined by slashes. A
 * second test checks that every spelling of one path is held to the same file. The last test runs
 * the check on the project's own tree.
 */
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

  // `text` with each "<root>" replaced by the tree's own folder.
  std::string AtRoot(std::string text) const {
    // Replaces every '<root>', so an expected line and a written include can both name the
    // absolute test folder.
    const std::string marker = "<root>";
    for (size_t at; (at = text.find(marker)) != std::string::npos;)
      text.replace(at, marker.size(), folder_.Native());
    return text;
  }

  // Files accumulate in the folder across calls, so callers clear src and tests between cases.
  // EXPECT_TRUE rather than ASSERT lets the problems be returned and compared even when the check
  // refuses the tree.
  std::vector<std::string> Problems(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) {
      std::filesystem::create_directories(std::filesystem::path(folder_.Native(name)).parent_path());
      folder_.Write(name, AtRoot(text));
    }
    std::vector<std::string> problems;
    EXPECT_TRUE(tools::FindUpwardIncludes(folder_.Native(), &problems));
    return problems;
  }

  platform::ScopedTestFolder folder_;
};

TEST_F(IncludeLayersTest, AnIncludeMayPointDownOrSidewaysButNotUp) {
  // A circle is reported as a single line because every folder on it is marked reported; likewise
  // a folder without a layer gives one line however many files it holds.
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
       {{"src/msg/m.cc", "#include \"tweet/t.h\"\n"}, {"src/tweet/t.h", "#include \"contact/c.h\"\n"},
        {"src/contact/c.h", ""}},
       {}},
      {"a circle across folders",
       {{"src/msg/m.cc", "#include \"tweet/t.h\"\n"}, {"src/tweet/t.h", "#include \"msg/m.h\"\n"},
        {"src/msg/m.h", ""}},
       {"a circle across folders: src/msg -> src/tweet -> src/msg (src/msg/m.cc:1 includes "
        "tweet/t.h; src/tweet/t.h:1 includes msg/m.h)"}},
      {"a circle of three folders",
       {{"src/http/h.cc", "#include \"utils/u.h\"\n"}, {"src/utils/u.h", "#include \"tools/t.h\"\n"},
        {"src/tools/t.h", "#include \"http/h.h\"\n"}, {"src/http/h.h", ""}},
       {"a circle across folders: src/http -> src/utils -> src/tools -> src/http (src/http/h.cc:1 "
        "includes utils/u.h; src/utils/u.h:1 includes tools/t.h; src/tools/t.h:1 includes "
        "http/h.h)"}},
      {"http below client",
       {{"src/http/h.cc", "#include \"client/profile.h\"\n"}, {"src/client/profile.h", ""}},
       {"src/http/h.cc:1: includes client/profile.h (layer client) above its own layer http/utils/tools"}},
      {"a screen reaches the page kit and other screens, not the shell",
       {{"src/screens/contact/page.cc",
         "#include \"page_kit/box.h\"\n#include \"screens/msg/chat.h\"\n#include \"shell/window.h\"\n"},
        {"src/page_kit/box.h", ""}, {"src/screens/msg/chat.h", ""}, {"src/shell/window.h", ""}},
       {"src/screens/contact/page.cc:3: includes shell/window.h (layer shell/installhook) above its "
        "own layer screens"}},
      {"the shell opens screens",
       {{"src/shell/main.cc", "#include \"screens/msg/chat.h\"\n"}, {"src/screens/msg/chat.h", ""}},
       {}},
      {"a subsystem does not include the screens",
       {{"src/contact/c.cc", "#include \"screens/contact/page.h\"\n"},
        {"src/screens/contact/page.h", ""}},
       {"src/contact/c.cc:1: includes screens/contact/page.h (layer screens) above its own "
        "layer contact"}},
      {"the page kit is below the screens",
       {{"src/page_kit/box.cc", "#include \"screens/msg/chat.h\"\n"}, {"src/screens/msg/chat.h", ""}},
       {"src/page_kit/box.cc:1: includes screens/msg/chat.h (layer screens) above its own layer "
        "page_kit"}},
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
      {"a fake of the tests folder reached out of src",
       {{"src/base/b_unittest.cc", "#include \"../tests/fake/f.h\"\n"},
        {"tests/fake/f.h", "#include \"msg/m.h\"\n"}, {"src/msg/m.h", ""}},
       {"src/base/b_unittest.cc:1: includes ../tests/fake/f.h (layer msg/tweet, through msg/m.h) "
        "above its own layer base"}},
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
  // Both src and tests are removed so that one case's files, including the fakes under tests/, do
  // not leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.Native("src"));
    std::filesystem::remove_all(folder_.Native("tests"));
    EXPECT_EQ(c.problems, Problems(c.files));
  }
}

// However an include spells its path, it names the file the compiler opens
// and is held to that file's layer.
TEST_F(IncludeLayersTest, EverySpellingOfAPathIsCheckedAsTheFileItNames) {
  // Each include names src/shell/setting_view.h from src/screens/msg/page.cc: '../../shell' climbs
  // from src/screens/msg to src. In 'out of the tree and back', the run of '..' climbs toward the
  // filesystem root, where normalisation drops the surplus, and <root> then leads back down.
  const struct {
    const char* name;
    const char* include;
  } cases[] = {
      {"plain", "shell/setting_view.h"},
      {"down and back up", "shell/../shell/setting_view.h"},
      {"through a folder of its own", "screens/../shell/setting_view.h"},
      {"dot folders", "./shell/./setting_view.h"},
      {"doubled slashes", "shell//setting_view.h"},
      {"beside the file, up and over", "../../shell/setting_view.h"},
      {"out of src and back", "../src/shell/setting_view.h"},
      {"out of the tree and back", "../../../../../../../../../..<root>/src/shell/setting_view.h"},
      {"absolute", "<root>/src/shell/setting_view.h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only src is cleared, since these cases write nothing under tests.
    std::filesystem::remove_all(folder_.Native("src"));
    // AtRoot is applied to the expected line too, because the report quotes the include as
    // spelled.
    EXPECT_EQ(std::vector<std::string>{AtRoot(
                  std::string("src/screens/msg/page.cc:1: includes ") + c.include +
                  " (layer shell/installhook) above its own layer screens")},
              Problems({{"src/screens/msg/page.cc", std::string("#include \"") + c.include + "\"\n"},
                        {"src/shell/setting_view.h", ""}}));
  }
}

// A fresh folder has no src, so the check returns false with its single reason line.
TEST_F(IncludeLayersTest, ATreeWithoutSourcesIsNotRead) {
  std::vector<std::string> problems;
  EXPECT_FALSE(tools::FindUpwardIncludes(folder_.Native(), &problems));
  EXPECT_EQ(1u, problems.size());
}

// Runs on the real tree found through TestSourceDir; comparing with an empty vector prints every
// problem line on failure.
TEST(IncludeLayersOfTheTreeTest, EveryIncludePointsDown) {
  std::vector<std::string> problems;
  ASSERT_TRUE(tools::FindUpwardIncludes(wuzo_testing::TestSourceDir(), &problems));
  EXPECT_EQ(std::vector<std::string>(), problems);
}

}  // namespace
