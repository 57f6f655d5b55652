// Two real processes of one program folder: the second finds the first's
// window by class and title, learns its process, sends it a block of data
// and posts it a message, brings it to the front; a stopped or hung peer
// holds nobody up, a busy one is waited for; a post is answered even when
// its receiver ends at once; messages with pointers in them do not cross.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/event.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"
#include "platform/kernel/thread.h"
#include "platform/user/input.h"

#include "gtest/gtest.h"
#include "platform/user/message.h"
#include "platform/user/queue_state.h"
#include "platform/user/window.h"
#include "testing/child_process.h"

namespace {

using platform::WaitGuard;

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
  if (FindWindowW(cls.c_str(), u"another title") || GetLastError() != ERROR_SUCCESS) return 12;
  DWORD owner_process = 0;
  if (!GetWindowThreadProcessId(peer, &owner_process) ||
      owner_process != static_cast<DWORD>(getppid())) {
    return 16;
  }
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

// Runs this thread's message loop until child `pid` has ended; returns its
// exit code. The end is told as a thread message after everything the child
// posted, so a failing child ends the loop instead of hanging it.
int RunLoopUntilChildEnds(int pid) {
  const UINT kChildEnded = WM_APP + 8;
  DWORD self = GetCurrentThreadId();
  int exit_code = -1;
  std::thread watcher([&] {
    exit_code = wuzo_testing::WaitChild(pid);
    PostThreadMessageW(self, kChildEnded, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) && msg.message != kChildEnded) DispatchMessageW(&msg);
  watcher.join();
  return exit_code;
}

// A pipe of which one end alone reaches child processes: the read end, for
// a child to block on until the test closes the write end, or the write end,
// for a child to say it is ready.
class ChildPipe {
 public:
  enum End { kRead = 0, kWrite = 1 };
  explicit ChildPipe(End child_end) {
    if (pipe2(fds_, O_CLOEXEC) == 0) fcntl(fds_[child_end], F_SETFD, 0);
  }
  ~ChildPipe() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  int fd(End end) const { return fds_[end]; }
  void Close(End end) {
    close(fds_[end]);
    fds_[end] = -1;
  }
  // With the write end given to a started child: true once it wrote a byte
  // (each call waits for one more).
  bool WaitReady() {
    if (fds_[kWrite] >= 0) Close(kWrite);
    char c;
    return read(fds_[kRead], &c, 1) == 1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// The end of a child window's procedure: a close destroys the window and
// ends the child's loop; the rest goes to the default procedure.
LRESULT CloseOrDefault(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A child's window of class `cls` and `title` run by `proc`: made, said
// ready with "r" on `ready_fd`, then its messages run until the loop ends.
// Returns 0 then; `failed` when the window could not be made, `failed` + 1
// when the ready byte could not be written.
int RunChildWindow(const std::u16string& cls, const char16_t* title, WNDPROC proc,
                         int ready_fd, int failed) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls.c_str();
  RegisterClassW(&wc);
  if (!CreateWindowExW(0, cls.c_str(), title, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                       nullptr)) {
    return failed;
  }
  if (write(ready_fd, "r", 1) != 1) return failed + 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return 0;
}

const UINT kHang = WM_APP + 20;
int g_hang_fd = -1;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kHang) {
    // Blocks this window's thread until the test closes the pipe.
    char c;
    while (read(g_hang_fd, &c, 1) > 0) {
    }
    return 1;
  }
  return CloseOrDefault(hwnd, message, wparam, lparam);
}

// argv[1]: class, argv[2]: title, argv[3]: the fd to say it is ready on,
// argv[4] (optional): a pipe kHang waits on. Owns the window until it is
// closed.
WUZO_CHILD_MAIN(window_owner) {
  if (argc < 4) return 10;
  std::u16string cls = Widen(argv[1]);
  std::u16string title = Widen(argv[2]);
  if (argc > 4) g_hang_fd = std::stoi(argv[4]);
  return RunChildWindow(cls, title.c_str(), OwnerProc, std::stoi(argv[3]), 11);
}

class PeerProcessTest : public testing::Test {
 protected:
  // Starts a window_owner child; false if it did not come up.
  bool StartOwner(const std::string& cls, const std::string& title, int hang_fd = -1) {
    ChildPipe ready(ChildPipe::kWrite);
    std::vector<std::string> args = {cls, title, std::to_string(ready.fd(ChildPipe::kWrite))};
    if (hang_fd >= 0) args.push_back(std::to_string(hang_fd));
    pid_ = wuzo_testing::SpawnChild("window_owner", args);
    return pid_ > 0 && ready.WaitReady();
  }

  int pid_ = -1;
};

// Stops child `pid` by a signal, or holds it in a tracing stop as a
// debugger does; true once it is stopped.
bool StopPeer(int pid, bool traced) {
  if (traced ? ptrace(PTRACE_ATTACH, pid, nullptr, nullptr) != 0 : kill(pid, SIGSTOP) != 0) {
    return false;
  }
  int status = 0;
  return waitpid(pid, &status, traced ? 0 : WUNTRACED) == pid && WIFSTOPPED(status);
}

// Lets child `pid` run again after StopPeer.
bool ResumePeer(int pid, bool traced) {
  if (traced) return ptrace(PTRACE_DETACH, pid, nullptr, nullptr) == 0;
  int status = 0;
  return kill(pid, SIGCONT) == 0 && waitpid(pid, &status, WCONTINUED) == pid &&
         WIFCONTINUED(status);
}

TEST_F(PeerProcessTest, AStoppedPeerIsPassedOverAtOnceAndFailsCalls) {
  for (bool traced : {false, true}) {
    SCOPED_TRACE(traced ? "held in a tracing stop" : "stopped by a signal");
    std::string cls = "WuzoStopped" + std::to_string(getpid()) + (traced ? "t" : "s");
    ASSERT_TRUE(StartOwner(cls, "stopped title"));
    std::u16string cls16 = Widen(cls);
    HWND peer = FindWindowW(cls16.c_str(), u"stopped title");
    ASSERT_NE(nullptr, peer);

    ASSERT_TRUE(StopPeer(pid_, traced));
    // The single-instance check looks 25 times for its window; a stopped
    // process must not make each look wait for an answer (1 s at least, so
    // 50 s for these 50 looks). The bound leaves room for a loaded machine.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(nullptr, FindWindowW(cls16.c_str(), u"stopped title"));
      EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());  // it may be there
      EXPECT_EQ(nullptr, FindWindowW(nullptr, u"an unrelated title"));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(PostMessageW(peer, WM_APP + 1, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());
    SetLastError(0);
    EXPECT_EQ(0, SendMessageW(peer, WM_APP + 1, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());
    EXPECT_FALSE(IsWindow(peer));
    char16_t name[64];
    EXPECT_EQ(0, GetClassNameW(peer, name, 64));
    EXPECT_FALSE(SetForegroundWindow(peer));

    ASSERT_TRUE(ResumePeer(pid_, traced));
    // Running again, it answers once it is scheduled: a look may still pass
    // it over on a loaded machine, a few more may not.
    HWND found = nullptr;
    for (int i = 0; i < 10 && !found; ++i) found = FindWindowW(cls16.c_str(), u"stopped title");
    EXPECT_EQ(peer, found);
    EXPECT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
    EXPECT_EQ(0, wuzo_testing::WaitChild(pid_));
    EXPECT_FALSE(IsWindow(peer));
  }
}

TEST_F(PeerProcessTest, ASendToAHungWindowFailsAfterItsTimeOut) {
  ChildPipe hang(ChildPipe::kRead);
  std::string cls = "WuzoHung" + std::to_string(getpid());
  ASSERT_TRUE(StartOwner(cls, "hung title", hang.fd(ChildPipe::kRead)));
  std::u16string cls16 = Widen(cls);
  HWND peer = FindWindowW(cls16.c_str(), u"hung title");
  ASSERT_NE(nullptr, peer);
  // The window's thread blocks in kHang for good; the send gives up.
  SetLastError(0);
  EXPECT_EQ(0, SendMessageW(peer, kHang, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());
  // The process itself still answers.
  EXPECT_EQ(peer, FindWindowW(cls16.c_str(), u"hung title"));
  EXPECT_TRUE(IsWindow(peer));
  hang.Close(ChildPipe::kWrite);
  EXPECT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
  EXPECT_EQ(0, wuzo_testing::WaitChild(pid_));
}

const UINT kHold = WM_APP + 21;
const std::chrono::seconds kBusyFor(3);  // well past the 1 s a live peer answers in
int g_said_fd = -1;
int g_blocked_fd = -1;  // -1: busy instead

LRESULT CALLBACK HolderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kHold) {
    // Holds the window system, so that no request of another process can be
    // answered: busy (working all along) for kBusyFor, or blocked (not
    // working at all) until the test closes the pipe. Says so first.
    WaitGuard hold(platform::WaitLock());
    if (write(g_said_fd, "h", 1) != 1) return 0;
    if (g_blocked_fd < 0) {
      const auto until = std::chrono::steady_clock::now() + kBusyFor;
      while (std::chrono::steady_clock::now() < until) {
      }
    } else {
      char c;
      while (read(g_blocked_fd, &c, 1) > 0) {
      }
    }
    return 1;
  }
  return CloseOrDefault(hwnd, message, wparam, lparam);
}

// argv[1]: class, argv[2]: the fd to say it is ready on and that it holds
// the window system, argv[3]: the pipe to block on (-1: busy instead). Holds
// on kHold; ends when its window is closed.
WUZO_CHILD_MAIN(window_system_holder) {
  if (argc < 4) return 40;
  std::u16string cls = Widen(argv[1]);
  g_said_fd = std::stoi(argv[2]);
  g_blocked_fd = std::stoi(argv[3]);
  return RunChildWindow(cls, u"holder", HolderProc, g_said_fd, 41);
}

TEST_F(PeerProcessTest, ABusyPeerIsWaitedForAndABlockedOneIsPassedOverSoon) {
  // A loaded machine keeps a live peer from answering for longer than the
  // answer time, but such a peer works meanwhile; a blocked one does not.
  const struct {
    const char* what;
    bool busy;
  } cases[] = {{"busy", true}, {"blocked", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildPipe said(ChildPipe::kWrite);
    ChildPipe blocked(ChildPipe::kRead);
    std::string cls = std::string("WuzoHolder") + c.what + std::to_string(getpid());
    std::u16string cls16 = Widen(cls);
    pid_ = wuzo_testing::SpawnChild(
        "window_system_holder",
        {cls, std::to_string(said.fd(ChildPipe::kWrite)),
         c.busy ? "-1" : std::to_string(blocked.fd(ChildPipe::kRead))});
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(said.WaitReady());
    HWND peer = FindWindowW(cls16.c_str(), u"holder");
    ASSERT_NE(nullptr, peer);
    ASSERT_TRUE(PostMessageW(peer, kHold, 0, 0));
    ASSERT_TRUE(said.WaitReady());

    auto start = std::chrono::steady_clock::now();
    HWND found = FindWindowW(cls16.c_str(), u"holder");
    DWORD error = GetLastError();
    if (c.busy) {
      EXPECT_EQ(peer, found);
    } else {
      EXPECT_EQ(nullptr, found);
      EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), error);
      // Passed over after a second or two of showing no life, long before
      // a working peer is given up on (20 s).
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    blocked.Close(ChildPipe::kWrite);
    EXPECT_TRUE(PostMessageW(peer, WM_CLOSE, 0, 0));
    EXPECT_EQ(0, wuzo_testing::WaitChild(pid_));
  }
}

const UINT kLeave = WM_APP + 22;

LRESULT CALLBACK LeaverProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kLeave) _exit(0);  // at once, as a receiver done with its work may
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Keeps the thread that served a post from going on, for good, as a loaded
// machine may: the process ends meanwhile.
void HoldServingThread() {
  for (;;) pause();
}

// argv[1]: class, argv[2]: the fd to say it is ready on, argv[3]: "held" to
// hold the thread that serves the post. Ends as it handles kLeave.
WUZO_CHILD_MAIN(leaves_on_post) {
  if (argc < 4) return 50;
  std::u16string cls = Widen(argv[1]);
  if (std::string(argv[3]) == "held") platform::SetPostQueuedHookForTesting(HoldServingThread);
  const int failed = RunChildWindow(cls, u"leaver", LeaverProc, std::stoi(argv[2]), 51);
  return failed ? failed : 53;
}

TEST_F(PeerProcessTest, APostIsAnsweredWhenItsReceiverEndsRightAfterHandlingIt) {
  // Its success means "queued": a receiver that takes it and ends before
  // its serving thread goes on must not turn it into a failure.
  std::string cls = "WuzoLeaver" + std::to_string(getpid());
  std::u16string cls16 = Widen(cls);
  for (int round = 0; round < 20; ++round) {
    const char* serving = round % 2 ? "held" : "free";
    SCOPED_TRACE(testing::Message() << "round " << round << ", serving thread " << serving);
    ChildPipe ready(ChildPipe::kWrite);
    pid_ = wuzo_testing::SpawnChild(
        "leaves_on_post", {cls, std::to_string(ready.fd(ChildPipe::kWrite)), serving});
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(ready.WaitReady());
    HWND peer = FindWindowW(cls16.c_str(), u"leaver");
    ASSERT_NE(nullptr, peer);
    SetLastError(0);
    EXPECT_TRUE(PostMessageW(peer, kLeave, 0, 0)) << "error " << GetLastError();
    ASSERT_EQ(0, wuzo_testing::WaitChild(pid_));
  }
}

// The wire form of a post and of its answer between the processes of one
// program folder, as a sender writes and reads them.
struct WirePost {
  uint32_t op = 2;
  uint32_t message;
  uint64_t hwnd;
  uint64_t wparam;
  int64_t lparam;
  uint64_t extra = 0;
  uint32_t payload_size = 0;
  uint32_t class_size = 0;
};
struct WireAnswer {
  int64_t result;
  uint32_t ok;
  uint32_t payload_size;
};

// Posts `message` to this process's window `hwnd` by its socket, the way
// another process of the folder does; a sender that cannot hear the answer
// has shut its reading side before it asks. Returns once the receiver has
// ended the exchange, with whether the answer said "queued".
bool PostBySocket(HWND hwnd, UINT message, bool hears_answer) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  // Through the run folder's descriptor: the folder's own path may be too
  // long for a socket address.
  int dir = open(platform::DeviceFolder("run").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(dir, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof(addr.sun_path), "/proc/self/fd/%d/%u.sock", dir,
                static_cast<unsigned>(value >> 16));
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
  close(dir);
  if (!hears_answer) EXPECT_EQ(0, shutdown(fd, SHUT_RD));
  WirePost post;
  post.message = message;
  post.hwnd = value;
  post.wparam = 1;
  post.lparam = 2;
  EXPECT_EQ(static_cast<ssize_t>(sizeof(post)), write(fd, &post, sizeof(post)));
  WireAnswer answer{};
  const bool heard = hears_answer && read(fd, &answer, sizeof(answer)) == sizeof(answer);
  // The receiver's end closes once the post is dealt with.
  pollfd hang_up{fd, 0, 0};
  EXPECT_EQ(1, poll(&hang_up, 1, 30000));
  EXPECT_TRUE(hang_up.revents & POLLHUP);
  close(fd);
  return heard && answer.ok;
}

// A post is queued only when its answer reached the sender: a sender that
// could not hear it takes the post as failed, and may send it again.
TEST(MessageSocketTest, APostIsQueuedOnlyWhenItsSenderHearsTheAnswer) {
  const UINT kOnce = WM_APP + 30;
  std::u16string cls = Widen("WuzoHeard" + std::to_string(getpid()));
  RegisterPeerClass(cls);
  HWND hwnd = CreateWindowExW(0, cls.c_str(), u"heard", 0, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(nullptr, hwnd);
  for (bool hears : {true, false}) {
    SCOPED_TRACE(hears ? "the sender hears the answer" : "the sender cannot hear it");
    EXPECT_EQ(hears, PostBySocket(hwnd, kOnce, hears));
    MSG msg;
    int queued = 0;
    while (PeekMessageW(&msg, hwnd, kOnce, kOnce, PM_REMOVE)) ++queued;
    EXPECT_EQ(hears ? 1 : 0, queued);
  }
  DestroyWindow(hwnd);
}

struct Worker {
  std::u16string cls;
  HANDLE ready;
};

DWORD WINAPI WorkerThread(LPVOID parameter) {
  auto* worker = static_cast<Worker*>(parameter);
  HWND hwnd = CreateWindowExW(0, worker->cls.c_str(), u"worker", 0, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  SetEvent(worker->ready);
  if (!hwnd) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return 0;
}

// argv[1]: class, argv[2]: the fd to say it is ready on. A window "main" on
// the main thread and a window "worker" on a second thread; closing either
// ends its own thread's loop, and so the process or only the worker.
WUZO_CHILD_MAIN(main_and_worker_windows) {
  if (argc < 3) return 60;
  Worker worker{Widen(argv[1]), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  WNDCLASSW wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = worker.cls.c_str();
  RegisterClassW(&wc);
  if (!CreateWindowExW(0, worker.cls.c_str(), u"main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                       nullptr)) {
    return 61;
  }
  HANDLE thread = CreateThread(nullptr, 0, WorkerThread, &worker, 0, nullptr);
  if (!thread || WaitForSingleObject(worker.ready, INFINITE) != WAIT_OBJECT_0) return 62;
  if (write(std::stoi(argv[2]), "r", 1) != 1) return 63;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 ? 0 : 64;
}

// Another process's window names its own thread and process, and is no
// window once destroyed, though its process lives on.
TEST_F(PeerProcessTest, AWindowOfAnotherProcessNamesItsThreadAndEndsAlone) {
  std::string cls = "WuzoWorker" + std::to_string(getpid());
  std::u16string cls16 = Widen(cls);
  ChildPipe ready(ChildPipe::kWrite);
  pid_ = wuzo_testing::SpawnChild("main_and_worker_windows",
                                  {cls, std::to_string(ready.fd(ChildPipe::kWrite))});
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(ready.WaitReady());
  HWND main = FindWindowW(cls16.c_str(), u"main");
  HWND worker = FindWindowW(cls16.c_str(), u"worker");
  ASSERT_NE(nullptr, main);
  ASSERT_NE(nullptr, worker);

  DWORD main_process = 0, worker_process = 0;
  const DWORD main_thread = GetWindowThreadProcessId(main, &main_process);
  const DWORD worker_thread = GetWindowThreadProcessId(worker, &worker_process);
  EXPECT_EQ(static_cast<DWORD>(pid_), main_process);
  EXPECT_EQ(static_cast<DWORD>(pid_), worker_process);
  EXPECT_NE(0u, worker_thread);
  EXPECT_NE(main_thread, worker_thread);
  EXPECT_NE(static_cast<DWORD>(pid_), worker_thread);

  // Handled (and so destroyed) by the time the send returns.
  SetLastError(0);
  EXPECT_EQ(0, SendMessageW(worker, WM_CLOSE, 0, 0));
  EXPECT_EQ(0u, GetLastError());
  EXPECT_FALSE(IsWindow(worker));
  EXPECT_TRUE(IsWindow(main));
  EXPECT_TRUE(PostMessageW(main, WM_CLOSE, 0, 0));
  EXPECT_EQ(0, wuzo_testing::WaitChild(pid_));
}

const UINT kBringToFront = 0x806B;

LRESULT CALLBACK FrontProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kBringToFront) {
    // Ends the loop with 0 when this window came to the front, visible and
    // active on its own thread.
    int code = 0;
    if (!IsWindowVisible(hwnd)) code |= 1;
    if (GetForegroundWindow() != hwnd) code |= 2;
    if (GetActiveWindow() != hwnd) code |= 4;
    if (GetWindow(hwnd, GW_HWNDPREV) != nullptr) code |= 8;  // topmost of the process
    PostQuitMessage(code);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The first start of a program: argv[1] its main window's class, argv[2] the
// fd to say it is ready on. Its main window is hidden behind another window
// until a second start brings it to the front.
WUZO_CHILD_MAIN(first_start) {
  if (argc < 3) return 20;
  std::u16string cls = Widen(argv[1]);
  WNDCLASSW wc{};
  wc.lpfnWndProc = FrontProc;
  wc.lpszClassName = cls.c_str();
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, cls.c_str(), u"wuzo", WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, cls.c_str(), u"other", WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
  if (!main || !other) return 21;
  ShowWindow(main, SW_HIDE);
  if (GetForegroundWindow() == main) return 22;
  if (write(std::stoi(argv[2]), "r", 1) != 1) return 23;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return static_cast<int>(msg.wParam);
}

TEST_F(PeerProcessTest, ASecondStartBringsTheFirstToTheFront) {
  std::string cls = "WuzoFront" + std::to_string(getpid());
  std::u16string cls16 = Widen(cls);
  ChildPipe ready(ChildPipe::kWrite);
  pid_ = wuzo_testing::SpawnChild("first_start",
                                  {cls, std::to_string(ready.fd(ChildPipe::kWrite))});
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(ready.WaitReady());

  HWND first = FindWindowW(cls16.c_str(), u"wuzo");
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(IsWindow(first));
  char16_t name[64] = {};
  EXPECT_EQ(static_cast<int>(cls16.size()), GetClassNameW(first, name, 64));
  EXPECT_EQ(cls16, std::u16string(name));
  EXPECT_EQ(3, GetClassNameW(first, name, 4));  // cut to the buffer, as locally
  EXPECT_FALSE(ShowWindow(first, SW_SHOWMAXIMIZED));  // it was hidden
  EXPECT_TRUE(SetForegroundWindow(first));
  EXPECT_TRUE(PostMessageW(first, kBringToFront, 0, 0));
  EXPECT_EQ(0, wuzo_testing::WaitChild(pid_));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(ShowWindow(first, SW_SHOW));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

// argv[1]: class, argv[2]: title of the window to send to. Exits 0 when every
// message with pointers in it was refused and the plain ones arrived.
WUZO_CHILD_MAIN(pointer_sender) {
  if (argc < 3) return 30;
  std::u16string cls = Widen(argv[1]);
  std::u16string title = Widen(argv[2]);
  HWND peer = FindWindowW(cls.c_str(), title.c_str());
  if (!peer) return 31;
  const char16_t text[] = u"taken over";
  char16_t buffer[32];
  struct Refused {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  } refused[] = {
      {WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)},
      {WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer)},
      {WM_TIMER, 1, static_cast<LPARAM>(0xDEAD0000)},
      {WM_NOTIFY, 0, static_cast<LPARAM>(0xDEAD0000)},
  };
  for (const Refused& r : refused) {
    if (SendMessageW(peer, r.message, r.wparam, r.lparam) != 0) return 32;
    if (PostMessageW(peer, r.message, r.wparam, r.lparam)) return 33;
  }
  SetLastError(0);
  if (SendMessageW(peer, WM_KEYDOWN, VK_RETURN, 1) != 0 || GetLastError() != 0) return 34;
  // The last mouse message and the first of the program's own cross too.
  if (SendMessageW(peer, WM_MOUSELAST, 0, 0) != 0 || GetLastError() != 0) return 36;
  if (!PostMessageW(peer, WM_USER, 3, 4)) return 37;
  return PostMessageW(peer, kHello, 1, 2) ? 0 : 35;
}

std::vector<UINT>* g_received = nullptr;

LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_received) g_received->push_back(message);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

TEST(MessageSocketTest, MessagesWithPointersFromAnotherProcessAreRefusedAndLogged) {
  std::vector<UINT> received;
  g_received = &received;
  std::mutex log_lock;
  std::string log;
  platform::DebugOutputSink old_sink = platform::SetDebugOutputSink(
      [&](const std::u16string& text) {
        std::lock_guard<std::mutex> hold(log_lock);
        log += std::string(text.begin(), text.end());
      });
  std::u16string cls = Widen("WuzoReceiver" + std::to_string(getpid()));
  WNDCLASSW wc{};
  wc.lpfnWndProc = ReceiverProc;
  wc.lpszClassName = cls.c_str();
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, cls.c_str(), u"receiver", 0, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(nullptr, hwnd);
  received.clear();
  int pid = wuzo_testing::SpawnChild("pointer_sender", {std::string(cls.begin(), cls.end()),
                                                        "receiver"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(0, RunLoopUntilChildEnds(pid));
  platform::SetDebugOutputSink(old_sink);
  g_received = nullptr;

  std::vector<UINT> expected = {WM_KEYDOWN, WM_MOUSELAST, WM_USER, kHello};
  EXPECT_EQ(expected, received);
  char16_t title[32];
  EXPECT_EQ(8, GetWindowTextW(hwnd, title, 32));
  EXPECT_EQ(std::u16string(u"receiver"), std::u16string(title));
  std::lock_guard<std::mutex> hold(log_lock);
  for (const char* message : {"0x000c", "0x000d", "0x0113", "0x004e"}) {
    EXPECT_NE(std::string::npos, log.find(std::string("refused message ") + message)) << log;
  }
  DestroyWindow(hwnd);
}

}  // namespace
