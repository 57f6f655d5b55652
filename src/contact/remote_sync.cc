#include "contact/remote_sync.h"

#include <vector>

#include "app/app_paths.h"
#include "base/at_exit.h"
#include "base/logging.h"
#include "base/time_ticker.h"
#include "client/login_service.h"
#include "contact/contact_change_notifier.h"
#include "contact/contact_manager.h"
#include "contact/contact_manager_sqlite.h"
#include "contact/sync_messages.h"
#include "contact/sync_process.h"
#include "contact/sync_result_record.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/thread.h"
#include "platform/user/message.h"
#include "platform/user/win_msg.h"
#include "views/screen_metrics.h"
#include "views/window/window.h"

namespace contact {

namespace {

const int kAvatarUpStage = 1;
const int kContactStage = 2;
const int kAvatarDownStage = 5;

void SendProgress(HWND window, int stage, int percent) {
  if (window) SendMessageW(window, kMsgSyncProgress, stage, percent);
}

void PostFinished(HWND window, int result) {
  if (window) PostMessageW(window, kMsgSyncFinished, 0, result);
}

// Runs a synchronisation inside the guard the thread and the process share.
int GuardedSyncMain(HWND window) {
  int result = kSyncOk;
  try {
    result = RemoteSyncMain(window);
  } catch (...) {
    LOG(FATAL) << "exception catched in sync_main";
  }
  return result;
}

DWORD WINAPI RemoteSyncThreadProc(LPVOID parameter) {
  HWND window = static_cast<HWND>(parameter);
  PostFinished(window, GuardedSyncMain(window));
  return 0;
}

}  // namespace

int RemoteSyncMain(HWND window) {
  TimeTicker::Start();
  ScopedChangeNotifier notifier(window);
  // Loads the shared cache when this process has not loaded it yet.
  ContactManager cache;

  SyncResultRecord record;
  // With the phone store, so every contact the service sends is also on
  // the phone; without the lock probe, since this run is the one locking.
  ContactManagerSqlite store(true, true);

  // Pictures set on the phone go up first, so that the contact steps send
  // their addresses. One the service refuses stays marked for the next run
  // (the log names its contact) and holds back nothing else.
  TimeTicker::Start();
  SendProgress(window, kAvatarUpStage, 0);
  const bool uploaded = store.UploadAvatars(window);
  TimeTicker::Stop(__FILE__, __LINE__, "UploadImages");
  SendProgress(window, kAvatarUpStage, 100);

  TimeTicker::Start();
  SendProgress(window, kContactStage, 0);
  const bool synced = store.SyncWithServer(window, &record);
  TimeTicker::Stop(__FILE__, __LINE__, "sync contact");
  if (!synced) {
    TimeTicker::Stop(__FILE__, __LINE__, "RemoteSyncMain");
    return kSyncErrorContacts;
  }
  SendProgress(window, kContactStage, 100);
  if (window) {
    COPYDATASTRUCT block = {};
    block.dwData = 0;
    block.cbData = sizeof(record);
    block.lpData = &record;
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
  }
  TimeTicker::Start();
  SendProgress(window, kAvatarDownStage, 0);
  SendProgress(window, kAvatarDownStage, 100);
  TimeTicker::Stop(__FILE__, __LINE__, "DownloadImages");
  TimeTicker::Stop(__FILE__, __LINE__, "RemoteSyncMain");
  if (!uploaded) return kSyncErrorAvatarUpload;
  // A change of the user's that the service refused or left unanswered
  // stays with its row for the next run: no run that leaves one ends as a
  // success.
  std::vector<Contact> unsent;
  if (!store.GetContactsWithChangesToSend(&unsent) || !unsent.empty())
    return kSyncErrorContacts;
  return kSyncOk;
}

bool StartRemoteSyncThread() {
  views::Window* top = views::GetCurrentTopWindow();
  HWND window = top ? top->GetNativeWindow() : nullptr;
  HANDLE thread = CreateThread(nullptr, 0, RemoteSyncThreadProc, window, 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

int RemoteSyncProcessMain(int argc, const char16_t* const* argv) {
  if (argc < 2) return 0;
  HWND window = WindowFromArgument(argv[1]);
  int result = kSyncBusy;
  const SyncLock lock = TakeSyncProcessLock();
  // A lock that cannot be made is no other synchronisation running: the
  // window is told the run failed, not to try again later, which would
  // fail the same way.
  if (lock == SyncLock::kCannotMake) result = kSyncErrorContacts;
  if (lock == SyncLock::kTaken) {
    // This system has no COM to initialise: the phone store needs nothing
    // set up in the process.
    base::AtExitManager exit_manager;
    app::RegisterAppPathProvider();
    // Reads the saved login, whose token signs the run's requests.
    LoginService::GetInstance();
    result = GuardedSyncMain(window);
  }
  PostFinished(window, result);
  return 0;
}

std::u16string GetSyncErrorMessage(int code) {
  switch (code) {
    case kSyncBusy:
      return u"正在同步，请稍后再试!";
    case kSyncComFailed:
      return u"初始化COM组件失败!";
    case kSyncErrorAvatarUpload:
      return u"上传头像出现错误";
    case kSyncErrorGroups:
      return u"同步分组出现错误";
    case kSyncErrorContacts:
      return u"同步联系人出现错误";
    case kSyncErrorGroupContacts:
      return u"同步群联系人出现错误";
    case kSyncErrorAvatarDownload:
      return u"下载头像出现错误";
    default:
      return u"未知错误";
  }
}

}  // namespace contact
