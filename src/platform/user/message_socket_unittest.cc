// Two real processes of one program folder: the second finds the first's
// window by class and title, sends it a block of data and posts it a message.
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "testing/child_process.h"

namespace {

const UINT kHello = WM_APP + 7;
std::string g_copied;

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    g_copied.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return static_cast<LRESULT>(cds->dwData) + 1;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void RegisterPeerClass(const std::u16string& name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = name.c_str();
  RegisterClassW(&wc);
}

// argv[1]: class name, argv[2]: title.
WUZO_CHILD_MAIN(find_and_post) {
  if (argc < 3) return 10;
  std::u16string cls = Widen(argv[1]);
  std::u16string title = Widen(argv[2]);
  HWND peer = FindWindowW(cls.c_str(), title.c_str());
  if (!peer) return 11;
  if (FindWindowW(cls.c_str(), u"another title")) return 12;
  // A window of our own, so that this process is a window owner too.
  RegisterPeerClass(u"WuzoPeerChild");
  HWND own = CreateWindowExW(0, u"WuzoPeerChild", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
  if (!own) return 13;
  char data[] = "copied across";
  COPYDATASTRUCT cds{41, static_cast<DWORD>(std::strlen(data)), data};
  if (SendMessageW(peer, WM_COPYDATA, reinterpret_cast<WPARAM>(own),
                   reinterpret_cast<LPARAM>(&cds)) != 42) {
    return 14;
  }
  if (!PostMessageW(peer, kHello, 1234, 5678)) return 15;
  DestroyWindow(own);
  return 0;
}

TEST(MessageSocketTest, SecondProcessFindsTheWindowAndItsMessagesArrive) {
  std::u16string cls = Widen("WuzoPeer" + std::to_string(getpid()));
  RegisterPeerClass(cls);
  HWND hwnd = CreateWindowExW(0, cls.c_str(), u"peer title", 0, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(nullptr, hwnd);
  std::string cls8(cls.begin(), cls.end());
  int pid = wuzo_testing::SpawnChild("find_and_post", {cls8, "peer title"});
  ASSERT_GT(pid, 0);
  // The child's end is told as a thread message after everything the child
  // posted, so a failing child ends the loop instead of hanging it.
  const UINT kChildEnded = WM_APP + 8;
  DWORD self = GetWindowThreadProcessId(hwnd, nullptr);
  int exit_code = -1;
  std::thread watcher([&] {
    exit_code = wuzo_testing::WaitChild(pid);
    PostThreadMessageW(self, kChildEnded, 0, 0);
  });
  MSG msg;
  bool arrived = false;
  while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != kChildEnded) {
    if (msg.message == kHello) {
      arrived = true;
      EXPECT_EQ(hwnd, msg.hwnd);
      EXPECT_EQ(1234u, msg.wParam);
      EXPECT_EQ(5678, msg.lParam);
    }
    DispatchMessageW(&msg);
  }
  watcher.join();
  EXPECT_EQ(0, exit_code);
  EXPECT_TRUE(arrived);
  EXPECT_EQ("copied across", g_copied);
  DestroyWindow(hwnd);
}

}  // namespace
