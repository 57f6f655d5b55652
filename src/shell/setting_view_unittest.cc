// The settings page in a child process against the fake service: its
// lines, the sound and vibration switches, the logout refusals; and the
// companion service switched on and off as a real process, also when the
// registry cannot be written.
#include "shell/setting_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/login_service.h"
#include "client/profile.h"
#include "installhook/service_window_test_util.h"
#include "platform/kernel/process.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/wait.h"
#include "shell/companion_service.h"
#include "page_kit/page_test_util.h"
#include "fake_service/gate.h"
#include "msg/msg_pump.h"
#include "tweet/comment_publish_deque.h"
#include "tweet/record_publish_deque.h"

namespace shell {
namespace {

using page_kit_testing::PageProcessTest;
using page_kit_testing::PageScript;
using page_kit_testing::ScriptChild;

class BasePage : public views::View {};

// A message task that holds the pump until `release` opens (at most a
// minute, so a failed test cannot hold it for good).
class HeldTask : public MsgPumpTask {
 public:
  explicit HeldTask(fake_service::Gate* release) : release_(release) {}
  void Run(MsgPump*) override { release_->Wait(std::chrono::minutes(1)); }

 private:
  fake_service::Gate* release_;
};

// argv: out, server URL, mode: "page" (lines, switches, busy refusals and
// the logout) or "queue" (a share still queued refuses the logout).
WUZO_CHILD_MAIN(settings_flow) {
  if (argc < 4) return 2;
  const std::string mode = argv[3];
  ScriptChild child(argv[2]);
  LoginService* service = LoginService::GetInstance();
  std::u16string error;
  if (!service->Login(UTF8ToWide(PageProcessTest::kMobile),
                      UTF8ToWide(PageProcessTest::kPassword), &error))
    return 3;
  std::vector<std::u16string> messages;
  auto* base = new BasePage;
  child.navigation()->PushView(base, false);
  SettingView* page = nullptr;
  PageScript script(&child, argv[1]);
  script.AnswerMessages(&messages, {{u"正在下载图片或音频", "settings-refused"}});
  script.Add([&] {
    page = new SettingView;
    child.navigation()->PushView(page, false);
    return true;
  });
  if (mode == "queue") {
    // A share that waits for its post: the logout is refused.
    script.Add([&] { return wuzo::RecordPublishDeque::GetInstance()->Add(7); });
    script.Tap(u"logout");
    script.Check(30, [&] {
      return messages == std::vector<std::u16string>{u"正在发送分享"} &&
             service->login_state() == LoginService::LOGIN_ONLINE && script.top() == page;
    });
    return script.Run();
  }
  if (mode == "comment" || mode == "message") {
    // A comment that waits for its post, or a message the pump still
    // holds: the logout is refused with what is still being sent.
    fake_service::Gate release;
    if (mode == "comment") {
      script.Add([&] { return wuzo::CommentPublishDeque::GetInstance()->Add(7); });
    } else {
      script.Add([&] {
        return MsgPump::GetInstance()->Start() &&
               MsgPump::GetInstance()->PostTask(std::make_unique<HeldTask>(&release));
      });
    }
    script.Tap(u"logout");
    script.Check(31, [&] {
      return messages == std::vector<std::u16string>{mode == "comment" ? u"正在发送评论"
                                                                       : u"正在发送消息"} &&
             service->login_state() == LoginService::LOGIN_ONLINE && script.top() == page;
    });
    const int result = script.Run();
    release.Open();
    MsgPump::GetInstance()->Stop();
    return result;
  }
  script.Check(10, [&] {
    return page->login_line() == u"张三（点击升级为注册用户）" &&
           page->sound_line() == u"声音提醒(开启)" && page->shock_line() == u"震动提醒(开启)" &&
           !page->partner_visible();
  });
  script.Save("settings");
  // "sound" twice returns the flag and the line to where they were.
  script.Tap(u"sound");
  script.Check(11, [&] {
    return page->sound_line() == u"声音提醒(关闭)" && Profile::GetInstance()->GetSoundClose() == 1;
  });
  script.Save("settings-sound-off");
  script.Tap(u"sound");
  script.Check(12, [&] {
    return page->sound_line() == u"声音提醒(开启)" && Profile::GetInstance()->GetSoundClose() == 0;
  });
  script.Tap(u"shock");
  script.Check(13, [&] { return page->shock_line() == u"震动提醒(关闭)"; });
  // The busy bits refuse the logout in their order; other bits do not.
  struct Refusal {
    uint32_t bits;
    const char16_t* text;
  };
  static const Refusal kRefusals[] = {
      {LoginService::BUSY_MEDIA_DOWNLOAD, u"正在下载图片或音频"},
      {LoginService::BUSY_SHARE_DOWNLOAD | LoginService::BUSY_MEDIA_DOWNLOAD, u"正在下载分享"},
      {LoginService::BUSY_HISTORY_FETCH | LoginService::BUSY_LOCAL_SYNC, u"正在下载消息"},
      {LoginService::BUSY_LOCAL_SYNC | LoginService::BUSY_ACCOUNT_REQUEST, u"正在本地同步"},
  };
  for (const Refusal& refusal : kRefusals) {
    script.Add([&, refusal] {
      service->SetStateFlag(0xFFFFFFFFu, false);
      service->SetStateFlag(refusal.bits, true);
      return true;
    });
    script.Tap(u"logout");
    script.Check(14, [&, refusal] {
      return messages.back() == refusal.text &&
             service->login_state() == LoginService::LOGIN_ONLINE && script.top() == page;
    });
  }
  // Busy only with the upgrade: the logout goes ahead and the page leaves.
  script.Add([&] {
    service->SetStateFlag(0xFFFFFFFFu, false);
    service->SetStateFlag(LoginService::BUSY_ACCOUNT_REQUEST, true);
    return true;
  });
  script.Tap(u"logout");
  script.WaitFor([&] { return script.top() == base; });
  script.Check(15, [&] {
    return service->login_state() == LoginService::LOGOUT && messages.size() == 4;
  });
  return script.Run();
}

// Switches the service with the service program at argv[1]; the exit code
// names the failed step.
WUZO_CHILD_MAIN(service_switch) {
  if (argc < 2) return 2;
  const std::u16string program = platform::PlatformPath(argv[1]);
  if (ReadCompanionServiceSwitch() != -1) return 3;
  // On: the value, then the service's window.
  if (!EnableCompanionService(program)) return 4;
  if (ReadCompanionServiceSwitch() != 1) return 5;
  HWND window = installhook_testing::WaitForWindow(u"wuzo_service", u"service", 20000);
  if (!window) return 6;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return 7;
  // A registry that cannot be written: nothing changes, nothing is asked.
  const std::string blocker = platform::DeviceFolder("") + "/registry.new";
  std::filesystem::create_directories(blocker);
  if (DisableCompanionService()) return 8;
  if (EnableCompanionService(program)) return 9;
  if (WaitForSingleObject(process, 0) != static_cast<DWORD>(WAIT_TIMEOUT)) return 10;
  std::filesystem::remove_all(blocker);
  if (ReadCompanionServiceSwitch() != 1) return 11;
  // Off: the value, then the service ends.
  if (!DisableCompanionService()) return 12;
  if (ReadCompanionServiceSwitch() != 0) return 13;
  if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) return 14;
  CloseHandle(process);
  return 0;
}

class SettingPageTest : public PageProcessTest {};

TEST_F(SettingPageTest, LinesSwitchesAndTheLogoutRefusals) {
  for (const char* screen : {"240x320", "480x800"}) {
    SCOPED_TRACE(screen);
    ASSERT_TRUE(ResetPageFolder());
    platform::ScopedTestFolder out;
    EXPECT_EQ(0, RunPage("settings_flow", out.Native(), screen, {"page"}));
    Keep(out.Native(), "settings_");
  }
}

TEST_F(SettingPageTest, AShareStillQueuedRefusesTheLogout) {
  platform::ScopedTestFolder out;
  EXPECT_EQ(0, RunPage("settings_flow", out.Native(), "240x320", {"queue"}));
}

TEST_F(SettingPageTest, ACommentOrAMessageStillBeingSentRefusesTheLogout) {
  for (const char* mode : {"comment", "message"}) {
    SCOPED_TRACE(mode);
    platform::ScopedTestFolder out;
    EXPECT_EQ(0, RunPage("settings_flow", out.Native(), "240x320", {mode}));
  }
}

TEST_F(SettingPageTest, TheCompanionServiceStartsAndEndsWithTheSwitch) {
  EXPECT_EQ(0, wuzo_testing::RunChild("service_switch", {WUZO_SERVICE_PROGRAM},
                                      {{"WUZO_PROGRAM_DIR", Folder()}}));
}

}  // namespace
}  // namespace shell
