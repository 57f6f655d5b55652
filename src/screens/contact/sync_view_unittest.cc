// The sync page in a child process, against the fake service: the
// overlay's stage captions, the refusals (logged out, a local
// synchronisation running) and the "back" confirmation. A synchronisation
// or download run from the page reports to the program's main window: those
// runs are tested with the shell's (shell/sync_pages_unittest.cc).
#include "screens/contact/sync_view.h"

#include <fstream>
#include <string>
#include <vector>

#include "base/utf_string_conversions.h"
#include "client/login_service.h"
#include "gtest/gtest.h"
#include "layout/progress_view.h"
#include "layout/screen_test_util.h"
#include "page_kit/message_box_answerer.h"
#include "page_kit/page_test_child.h"
#include "screens/contact/sync_progress_view.h"
#include "testing/child_process.h"

namespace contact {
namespace {

// argv: output folder, server URL, script. Writes one fact per line to
// facts.txt: the boxes' texts, then whether the page is still on top.
WUZO_CHILD_MAIN(sync_page) {
  if (argc < 4) return 2;
  const std::string out = argv[1];
  const std::string script = argv[3];
  std::ofstream facts(out + "/facts.txt");
  page_kit_testing::PageChild child(argv[2]);
  page_kit_testing::MessageBoxAnswerer boxes;
  auto* page = new SyncView;
  child.Push(page);

  if (script == "overlay") {
    if (!child.Save(out, "sync")) return 3;
    // Every stage moves the bar; stages 1 to 6 also name themselves.
    auto* overlay = new SyncProgressView;
    child.Push(overlay);
    const struct {
      int stage, percent;
    } kSteps[] = {{1, 0}, {2, 10}, {3, 40}, {4, 50}, {5, 70}, {6, 90}, {0, 95}, {7, 100}};
    for (const auto& step : kSteps) {
      overlay->OnSyncProgress(step.stage, step.percent);
      facts << step.stage << " " << WideToUTF8(overlay->progress()->caption) << " "
            << overlay->progress()->percent << "\n";
      if (step.stage == 3 && !child.Save(out, "sync_overlay")) return 3;
    }
    return 0;
  }

  const bool back = script == "back_cancel" || script == "back_ok";
  if (script == "busy") LoginService::GetInstance()->SetStateFlag(LoginService::BUSY_LOCAL_SYNC, true);
  if (script == "logged_out") child.LogOutAfterHistoryFetch();
  boxes.Answer(script == "back_cancel" ? "cancel" : "ok", page_kit_testing::ScreenPng(out, "sync_" + script));
  page_kit_testing::Tap(page_kit_testing::FindButton(page, back ? u"back" : u"sync"));
  child.FinishAnimations();
  for (const std::u16string& text : boxes.texts()) facts << "box " << WideToUTF8(text) << "\n";
  facts << (child.navigation()->GetTopView() == page ? "page stays" : "page gone") << "\n";
  return 0;
}

class SyncPageTest : public page_kit_testing::PageTest {
 protected:
  SyncPageTest() : PageTest("sync_page") {}

  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure()) return;
    AddContact(u"李", u"四", u"13912345678", 0);
  }
};

TEST_F(SyncPageTest, TheOverlayNamesEachStageAndMovesTheBar) {
  for (const layout::ScreenCase& c : layout::kScreenCases) {
    SCOPED_TRACE(c.screen);
    platform::ScopedTestFolder out;
    const std::vector<std::string> expected = {
        "1 上传头像... 0",     "2 上传联系人... 10",   "3 下载联系人... 40",
        "4 同步群联系人... 50", "5 下载头像... 70",     "6 下载原头像... 90",
        "0 下载原头像... 95",   "7 下载原头像... 100"};
    EXPECT_EQ(expected, Run("overlay", c, out));
    page_kit_testing::ExpectScreens(out, {"sync", "sync_overlay"}, c.screen);
  }
}

TEST_F(SyncPageTest, RefusalsAndTheBackConfirmation) {
  const struct {
    const char* script;
    std::vector<std::string> facts;
  } kCases[] = {
      {"busy", {"box 正在本地同步", "page stays"}},
      {"back_cancel", {"box 每成功同步一个新联系人就能获得免费WUZO短信一条哦~！确定暂时不同步吗？",
                       "page stays"}},
      {"back_ok", {"box 每成功同步一个新联系人就能获得免费WUZO短信一条哦~！确定暂时不同步吗？",
                   "page gone"}},
      {"logged_out", {"box 还未登录", "page gone"}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.script);
    platform::ScopedTestFolder out;
    EXPECT_EQ(test.facts, Run(test.script, layout::kScreenCases[0], out));
  }
  // Neither the refusals nor "back" asked the service anything.
  EXPECT_TRUE(service_->RequestsTo("contact.json").empty());
}

}  // namespace
}  // namespace contact
