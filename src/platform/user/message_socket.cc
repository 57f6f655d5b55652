// Window handles across the processes of one program folder.
//
// Each process that makes windows reserves a block of handle values from a
// counter file under device/run (the high 16 bits of a handle name its block)
// and serves its windows on a Unix-domain socket named after the block. A
// handle from another block is served by that socket: find, post, send, show,
// bring to the foreground, is-window and class name. Only WM_COPYDATA's block
// is copied across; any other message whose parameters may be pointers is
// refused, and logged, when it comes from another process.
//
// Every exchange is bounded in time, so a stopped or hung process of the
// folder cannot hang its peers: a stopped one is passed over at once, one
// that does not answer in time is passed over by a find and fails the other
// calls. Only peers of the same user are served, and asked.
//
// "In time" is judged by the peer's signs of life, not by the clock alone: a
// loaded machine may leave a live peer waiting for a processor for longer
// than any fixed answer time, while a hung one never uses it. A post is
// answered as soon as its message is queued, before the receiver can take
// it: a receiver that handles it and ends at once still leaves the answer.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/last_error.h"
#include "platform/user/input.h"
#include "platform/kernel/program_folder.h"
#include "platform/user/queue_state.h"
#include "platform/kernel/wait.h"

namespace platform {

namespace {

const uint32_t kMaxBlock = 0x7FFF;  // handles stay positive 32-bit numbers
const uint32_t kMaxPayload = 16u << 20;

// A live peer answers a request at once (each one gets a thread of its own).
// One that has not answered within this long, and whose process used no
// processor time over the last such stretch, is taken as hung.
const int kAnswerMs = 1000;
// Requests that run on the window's own thread wait for that thread at least
// this long: the platform's own threshold for a window that stopped
// responding.
const int kWindowThreadMs = 5000;
// A peer that keeps working without answering (a busy loop while it holds
// what the answer needs) is given up on after this long.
const int kBusyPeerMs = 20000;
// Processor time over one kAnswerMs stretch that counts as a sign of life.
// ThreadSanitizer's runtime keeps a housekeeping thread of its own in every
// process, which wakes several times a second even when all of the
// program's threads are blocked (a few ms a second); a live peer under that
// runtime uses far more on its way to the answer.
#if defined(__SANITIZE_THREAD__)
const int64_t kLeastWorkNs = 20 * 1000 * 1000;
#else
const int64_t kLeastWorkNs = 0;
#endif

enum Op : uint32_t {
  kFind = 1,
  kPost = 2,
  kSend = 3,
  kCopyData = 4,
  kShow = 5,        // wparam: the show command
  kForeground = 6,
  kIsWindow = 7,
  kClassName = 8,   // the answer's payload: the class name in UTF-16 units
  kOwnerIds = 9,    // the answer: process id in the low half, thread id in the high half
};

bool RunsOnWindowThread(uint32_t op) {
  return op == kSend || op == kCopyData || op == kShow || op == kForeground;
}

struct Request {
  uint32_t op;
  uint32_t message;
  uint64_t hwnd;
  uint64_t wparam;
  int64_t lparam;
  uint64_t extra;  // kFind: bit 0 class given, bit 1 title given; kCopyData: dwData
  uint32_t payload_size;
  uint32_t class_size;  // kFind: UTF-16 units of the class name in the payload
};

struct Response {
  int64_t result;
  uint32_t ok;
  uint32_t payload_size;
};

// How an exchange with the process serving a block ended.
enum class Outcome {
  kAnswered,
  kNoProcess,  // nothing serves the block: the process is gone
  kNoAnswer,   // the process is stopped or did not answer in time
};

struct Endpoint {
  std::vector<uint32_t> blocks;
  uint32_t next_seq = 1;
  std::string run_dir;
  std::string socket_path;  // of blocks[0]
  int listen_fd = -1;
  bool unlink_at_exit = false;
  ~Endpoint() {
    if (!unlink_at_exit) return;
    for (size_t i = 0; i < blocks.size(); ++i) {
      unlink((run_dir + "/" + std::to_string(blocks[i]) + ".sock").c_str());
    }
  }
};

Endpoint& Self() {
  static Endpoint endpoint;
  return endpoint;
}

std::string RunDir() {
  static const std::string* dir = new std::string(DeviceFolder("run"));
  return *dir;
}

std::string SocketPath(uint32_t block) {
  return RunDir() + "/" + std::to_string(block) + ".sock";
}

// Fills a socket address for `path`; a path too long for it is reached
// through the run folder's descriptor.
bool MakeAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  std::string use = path;
  if (use.size() >= sizeof(addr->sun_path)) {
    static int dir_fd = open(RunDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return false;
    use = "/proc/self/fd/" + std::to_string(dir_fd) + path.substr(path.rfind('/'));
    if (use.size() >= sizeof(addr->sun_path)) return false;
  }
  std::memcpy(addr->sun_path, use.c_str(), use.size());
  return true;
}

int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Processor time the process `pid` has used, in nanoseconds; -1 when it
// cannot be read (the process is gone).
int64_t ProcessCpuNs(pid_t pid) {
  clockid_t clock;
  timespec used;
  if (pid <= 0 || clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
    return -1;
  }
  return static_cast<int64_t>(used.tv_sec) * 1000000000 + used.tv_nsec;
}

// A stopped process (job control or a tracer) cannot answer; waiting for it
// would only run into the time-out on every call.
bool ProcessIsStopped(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[512];
  ssize_t n = read(fd, buf, sizeof(buf) - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  // "pid (name) S ...": the name may hold anything, so the state follows the
  // last parenthesis.
  const char* paren = std::strrchr(buf, ')');
  return paren && paren[1] == ' ' && (paren[2] == 'T' || paren[2] == 't');
}

// How long one side of an exchange waits for the other, process `pid`. At
// least `least_ms`; after that, as long as the peer used processor time over
// the last kAnswerMs (a live peer on a loaded machine does, on its way to the
// answer; a hung one, all its threads blocked, does not), up to kBusyPeerMs.
// A peer that is stopped, or gone, is waited for no longer.
class PeerWait {
 public:
  PeerWait(pid_t pid, int least_ms)
      : pid_(pid),
        least_end_ms_(MonotonicMs() + least_ms),
        last_end_ms_(MonotonicMs() + std::max(least_ms, kBusyPeerMs)),
        next_look_ms_(MonotonicMs() + kAnswerMs),
        cpu_ns_(ProcessCpuNs(pid)) {}

  // Waits until `fd` is ready for `events`; false when the peer is given up.
  bool WaitReady(int fd, short events) {
    for (;;) {
      int64_t now = MonotonicMs();
      if (now >= next_look_ms_ && !KeepWaiting(now)) return false;
      pollfd p{fd, events, 0};
      int n = poll(&p, 1, static_cast<int>(std::max<int64_t>(next_look_ms_ - now, 0)));
      if (n > 0) return true;
      if (n < 0 && errno != EINTR) return false;
    }
  }

 private:
  bool KeepWaiting(int64_t now) {
    if (now >= last_end_ms_ || ProcessIsStopped(pid_)) return false;
    int64_t cpu_ns = ProcessCpuNs(pid_);
    bool worked = cpu_ns >= 0 && cpu_ns - cpu_ns_ > kLeastWorkNs;
    if (now >= least_end_ms_ && !worked) return false;
    cpu_ns_ = cpu_ns;
    next_look_ms_ = std::min(now + kAnswerMs, last_end_ms_);
    return true;
  }

  const pid_t pid_;
  const int64_t least_end_ms_;
  const int64_t last_end_ms_;
  int64_t next_look_ms_;
  int64_t cpu_ns_;
};

// Connects without waiting: a process whose queue of connections is full is
// as good as not answering. Returns -1 with errno ECONNREFUSED or ENOENT when
// no process serves `path`.
int Connect(const std::string& path) {
  sockaddr_un addr;
  if (!MakeAddress(path, &addr)) {
    errno = ENOENT;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

// Sends (`out` set) or receives all `size` bytes while `wait` lasts.
bool TransferAll(int fd, const void* out, void* in, size_t size, PeerWait* wait) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = out ? send(fd, static_cast<const char*>(out) + done, size - done,
                           MSG_NOSIGNAL | MSG_DONTWAIT)
                    : recv(fd, static_cast<char*>(in) + done, size - done, MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                 wait->WaitReady(fd, out ? POLLOUT : POLLIN))) {
      return false;
    }
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size, PeerWait* wait) {
  return TransferAll(fd, data, nullptr, size, wait);
}

bool ReadAll(int fd, void* data, size_t size, PeerWait* wait) {
  return TransferAll(fd, nullptr, data, size, wait);
}

bool PeerCredentials(int fd, ucred* cred) {
  socklen_t len = sizeof(*cred);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, cred, &len) == 0;
}

// Takes the next block from the program folder's counter, skipping blocks
// whose socket still answers.
uint32_t ReserveBlock() {
  std::string counter = RunDir() + "/hwnd_blocks";
  int fd = open(counter.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  uint32_t block = 0;
  if (fd >= 0 && flock(fd, LOCK_EX) == 0) {
    char buf[32] = {};
    ssize_t n = pread(fd, buf, sizeof(buf) - 1, 0);
    uint32_t last = n > 0 ? static_cast<uint32_t>(std::strtoul(buf, nullptr, 10)) : 0;
    for (uint32_t tries = 0; tries < kMaxBlock; ++tries) {
      last = last >= kMaxBlock ? 1 : last + 1;
      int probe = Connect(SocketPath(last));
      if (probe < 0 && (errno == ECONNREFUSED || errno == ENOENT)) {
        unlink(SocketPath(last).c_str());
        block = last;
        break;
      }
      if (probe >= 0) close(probe);
    }
    std::string text = std::to_string(block);
    if (ftruncate(fd, 0) == 0) {
      ssize_t written = pwrite(fd, text.data(), text.size(), 0);
      (void)written;
    }
    flock(fd, LOCK_UN);
  }
  if (fd >= 0) close(fd);
  if (block == 0) block = static_cast<uint32_t>(getpid()) % kMaxBlock + 1;  // no run folder
  return block;
}

uint32_t BlockOf(HWND hwnd) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd) >> 16);
}

// True for a window of this process that another process may address.
bool ServesWindow(HWND hwnd) { return BlockOf(hwnd) != 0 && IsLocalHandle(hwnd) && IsWindow(hwnd); }

// Messages whose parameters are plain values and may come from another
// process. Below WM_USER the platform knows each message's parameters; only
// these carry no pointer (window handles are values here). From WM_USER up
// a message means what its program says, and travels as it is.
bool AcceptedFromAnotherProcess(UINT message) {
  if (message >= WM_USER) return true;
  switch (message) {
    case WM_NULL:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETREDRAW:
    case WM_GETTEXTLENGTH:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SHOWWINDOW:
    case WM_CANCELMODE:
    case WM_NCACTIVATE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CAPTURECHANGED:
    case WM_IME_CHAR:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
      return true;
    default:
      return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
  }
}

void LogRefused(UINT message, HWND hwnd) {
  char text[128];
  std::snprintf(text, sizeof(text),
                "refused message 0x%04x to window 0x%lx from another process: its "
                "parameters may be pointers\n",
                message, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
  std::fputs(text, stderr);
  std::u16string wide(text, text + std::strlen(text));
  OutputDebugStringW(wide.c_str());
}

void (*g_post_queued_hook)() = nullptr;

// Answers a post: the answer is in the sender's socket before the message
// can be taken from the queue, so a receiver that handles it and ends at
// once cannot take the answer with it. Nothing is queued when the sender
// can no longer hear that it was.
void ServePost(int fd, HWND hwnd, const Request& req) {
  Response resp{};
  bool allowed = ServesWindow(hwnd);
  if (allowed && !AcceptedFromAnotherProcess(req.message)) {
    LogRefused(req.message, hwnd);
    allowed = false;
  }
  {
    WaitGuard lock(WaitLock());
    Window* w = allowed ? FindWindowLocked(hwnd) : nullptr;
    resp.ok = w && w->queue->alive ? 1 : 0;
    // A fresh connection's buffer takes the small answer whole, without
    // waiting, so the lock is not held for long.
    bool answered = send(fd, &resp, sizeof(resp), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                    static_cast<ssize_t>(sizeof(resp));
    if (answered && resp.ok) {
      MSG msg{hwnd, req.message, static_cast<WPARAM>(req.wparam),
              static_cast<LPARAM>(req.lparam), static_cast<DWORD>(NowMs()), {0, 0}};
      PostLocked(w->queue.get(), msg);
    }
  }
  if (resp.ok && g_post_queued_hook) g_post_queued_hook();
  close(fd);
}

void Serve(int fd) {
  Request req{};
  Response resp{};
  ucred peer{};
  if (!PeerCredentials(fd, &peer) || peer.uid != getuid()) {
    close(fd);
    return;
  }
  PeerWait request_wait(peer.pid, kAnswerMs);
  if (!ReadAll(fd, &req, sizeof(req), &request_wait) || req.payload_size > kMaxPayload) {
    close(fd);
    return;
  }
  std::vector<char> payload(req.payload_size);
  if (req.payload_size && !ReadAll(fd, payload.data(), payload.size(), &request_wait)) {
    close(fd);
    return;
  }
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(req.hwnd));
  if (req.op == kPost) {
    ServePost(fd, hwnd, req);
    return;
  }
  std::u16string reply;
  switch (req.op) {
    case kFind: {
      size_t units = payload.size() / sizeof(char16_t);
      std::u16string all(units, u'\0');
      if (units) std::memcpy(&all[0], payload.data(), units * sizeof(char16_t));
      if (req.class_size > units) break;
      std::u16string class_name = all.substr(0, req.class_size);
      std::u16string title = all.substr(req.class_size);
      WaitGuard lock(WaitLock());
      HWND found = FindLocalWindowLocked((req.extra & 1) ? class_name.c_str() : nullptr,
                                         (req.extra & 2) ? title.c_str() : nullptr);
      resp.result = static_cast<int64_t>(reinterpret_cast<uintptr_t>(found));
      resp.ok = 1;
      break;
    }
    case kSend:
      if (!ServesWindow(hwnd)) break;
      if (!AcceptedFromAnotherProcess(req.message)) {
        LogRefused(req.message, hwnd);
        break;
      }
      resp.result = SendMessageW(hwnd, req.message, req.wparam, req.lparam);
      resp.ok = 1;
      break;
    case kCopyData:
      if (ServesWindow(hwnd)) {
        COPYDATASTRUCT cds{static_cast<ULONG_PTR>(req.extra), req.payload_size,
                           payload.empty() ? nullptr : payload.data()};
        resp.result =
            SendMessageW(hwnd, WM_COPYDATA, req.wparam, reinterpret_cast<LPARAM>(&cds));
        resp.ok = 1;
      }
      break;
    case kShow:
    case kForeground: {
      // Run by the window's own thread, as if that thread had called them, so
      // that activation takes place there.
      LRESULT result = 0;
      int command = static_cast<int>(req.wparam);
      std::function<LRESULT()> call = [&]() -> LRESULT {
        return req.op == kShow ? ShowWindow(hwnd, command) : SetForegroundWindow(hwnd);
      };
      if (ServesWindow(hwnd) && CallOnWindowThread(hwnd, call, &result)) {
        resp.result = result;
        resp.ok = 1;
      }
      break;
    }
    case kIsWindow:
      resp.result = ServesWindow(hwnd) ? 1 : 0;
      resp.ok = 1;
      break;
    case kOwnerIds:
      if (ServesWindow(hwnd)) {
        DWORD thread_id = GetWindowThreadProcessId(hwnd, nullptr);
        resp.result = static_cast<int64_t>((static_cast<uint64_t>(thread_id) << 32) |
                                           static_cast<uint32_t>(getpid()));
        resp.ok = thread_id != 0;
      }
      break;
    case kClassName: {
      char16_t name[257];
      int length = ServesWindow(hwnd) ? GetClassNameW(hwnd, name, 257) : 0;
      if (length > 0) {
        reply.assign(name, static_cast<size_t>(length));
        resp.ok = 1;
      }
      break;
    }
    default:
      break;
  }
  resp.payload_size = static_cast<uint32_t>(reply.size() * sizeof(char16_t));
  PeerWait answer_wait(peer.pid, kAnswerMs);
  if (WriteAll(fd, &resp, sizeof(resp), &answer_wait) && resp.payload_size) {
    WriteAll(fd, reply.data(), resp.payload_size, &answer_wait);
  }
  close(fd);
}

void* ServeThread(void* arg) {
  // Requests come from other processes: this thread's waits must not hold
  // the virtual clock.
  IgnoreCallingThreadForVirtualClock();
  int fd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  Serve(fd);
  return nullptr;
}

bool StartDetached(void* (*body)(void*), void* arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  bool ok = pthread_create(&thread, &attr, body, arg) == 0;
  pthread_attr_destroy(&attr);
  return ok;
}

void* AcceptThread(void* arg) {
  int listen_fd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  for (;;) {
    int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return nullptr;
    }
    // One thread per request: a send may block until the window's thread
    // runs it, and must not hold up other requests.
    if (!StartDetached(ServeThread, reinterpret_cast<void*>(static_cast<intptr_t>(fd)))) {
      close(fd);
    }
  }
}

// One request to the process serving `block`, with the answer and its
// payload (when `reply` is given).
Outcome Exchange(uint32_t block, const Request& req, const void* payload, Response* resp,
                 std::u16string* reply) {
  if (block == 0 || block > kMaxBlock) return Outcome::kNoProcess;
  int fd = Connect(SocketPath(block));
  if (fd < 0) {
    return errno == ECONNREFUSED || errno == ENOENT ? Outcome::kNoProcess : Outcome::kNoAnswer;
  }
  ucred peer{};
  bool ok = PeerCredentials(fd, &peer) && peer.uid == getuid() && !ProcessIsStopped(peer.pid);
  PeerWait request_wait(peer.pid, kAnswerMs);
  ok = ok && WriteAll(fd, &req, sizeof(req), &request_wait) &&
       (req.payload_size == 0 || WriteAll(fd, payload, req.payload_size, &request_wait));
  PeerWait answer_wait(peer.pid, RunsOnWindowThread(req.op) ? kWindowThreadMs : kAnswerMs);
  ok = ok && ReadAll(fd, resp, sizeof(*resp), &answer_wait) && resp->payload_size <= kMaxPayload;
  if (ok && resp->payload_size) {
    std::u16string text(resp->payload_size / sizeof(char16_t), u'\0');
    ok = ReadAll(fd, &text[0], text.size() * sizeof(char16_t), &answer_wait) &&
         text.size() * sizeof(char16_t) == resp->payload_size;
    if (ok && reply) *reply = text;
  }
  close(fd);
  return ok ? Outcome::kAnswered : Outcome::kNoAnswer;
}

struct PendingExchange {
  uint32_t block = 0;
  Request req{};
  std::vector<char> payload;
  Response resp{};
  Outcome outcome = Outcome::kNoAnswer;
  bool done = false;
};

void* ExchangeThread(void* arg) {
  auto* holder = static_cast<std::shared_ptr<PendingExchange>*>(arg);
  PendingExchange* pending = holder->get();
  Outcome outcome =
      Exchange(pending->block, pending->req, pending->payload.data(), &pending->resp, nullptr);
  {
    WaitGuard lock(WaitLock());
    pending->outcome = outcome;
    pending->done = true;
    NotifyWaitersLocked();
  }
  delete holder;
  return nullptr;
}

// Runs an exchange on a thread of its own, so that the calling thread can
// serve messages sent to it meanwhile (the receiver may send back).
Outcome ExchangeServingSent(HWND hwnd, const Request& req, std::vector<char> payload,
                            Response* resp) {
  auto pending = std::make_shared<PendingExchange>();
  pending->block = BlockOf(hwnd);
  pending->req = req;
  pending->payload = std::move(payload);
  auto* holder = new std::shared_ptr<PendingExchange>(pending);
  if (!StartDetached(ExchangeThread, holder)) {
    delete holder;
    return Outcome::kNoAnswer;
  }
  WaitGuard lock(WaitLock());
  WaitServingSentLocked(lock, &pending->done);
  *resp = pending->resp;
  return pending->outcome;
}

// True when the peer answered and did what was asked; otherwise sets the
// last error: ERROR_TIMEOUT for a peer that did not answer.
bool Succeeded(Outcome outcome, const Response& resp) {
  if (outcome == Outcome::kAnswered && resp.ok) return true;
  SetLastError(outcome == Outcome::kNoAnswer ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
  return false;
}

Request RequestFor(Op op, HWND hwnd, UINT message = 0, WPARAM wparam = 0, LPARAM lparam = 0) {
  return Request{op, message, reinterpret_cast<uintptr_t>(hwnd), wparam, lparam, 0, 0, 0};
}

}  // namespace

bool IsLocalHandle(HWND hwnd) {
  uint32_t block = BlockOf(hwnd);
  if (block == 0) return true;
  WaitGuard lock(WaitLock());
  for (uint32_t own : Self().blocks) {
    if (own == block) return true;
  }
  return false;
}

HWND AllocateHandleLocked() {
  Endpoint& self = Self();
  if (self.blocks.empty() || self.next_seq > 0xFFFF) {
    uint32_t block = ReserveBlock();
    if (!self.blocks.empty()) {
      // Later blocks are served by the same socket.
      if (symlink(self.socket_path.c_str(), SocketPath(block).c_str()) != 0) {
        // Handles of this block then cannot be reached from other processes.
      }
    }
    self.blocks.push_back(block);
    self.next_seq = 1;
  }
  uintptr_t value = (static_cast<uintptr_t>(self.blocks.back()) << 16) | self.next_seq++;
  return reinterpret_cast<HWND>(value);
}

void EnsureServerStarted() {
  static std::once_flag once;
  std::call_once(once, [] {
    Endpoint& self = Self();
    uint32_t block;
    {
      WaitGuard lock(WaitLock());
      if (self.blocks.empty()) return;
      block = self.blocks.front();
      self.run_dir = RunDir();
      self.socket_path = SocketPath(block);
    }
    sockaddr_un addr;
    // Bound and listening under a temporary name first, so a socket that
    // refuses connections is always a stale one.
    std::string temp = self.run_dir + "/" + std::to_string(block) + ".new";
    if (!MakeAddress(temp, &addr)) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(temp.c_str());
    mode_t old_mask = umask(0077);
    bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    umask(old_mask);
    // A long queue of connections: one that is full turns callers away at
    // once, and a stopped process's queue fills with the calls that passed
    // it over, which it still has to clear when it runs again.
    if (!bound || listen(fd, SOMAXCONN) != 0 ||
        rename(temp.c_str(), self.socket_path.c_str()) != 0) {
      unlink(temp.c_str());
      close(fd);
      return;
    }
    self.listen_fd = fd;
    self.unlink_at_exit = true;
    StartDetached(AcceptThread, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  });
}

BOOL RemotePost(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Response resp{};
  Request req = RequestFor(kPost, hwnd, message, wparam, lparam);
  return Succeeded(Exchange(BlockOf(hwnd), req, nullptr, &resp, nullptr), resp) ? TRUE : FALSE;
}

bool RemoteSend(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  Request req = RequestFor(kSend, hwnd, message, wparam, lparam);
  std::vector<char> payload;
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (!cds || cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    req.op = kCopyData;
    req.extra = cds->dwData;
    req.lparam = 0;
    req.payload_size = cds->cbData;
    const char* data = static_cast<const char*>(cds->lpData);
    payload.assign(data, data + cds->cbData);
  }
  Response resp{};
  if (!Succeeded(ExchangeServingSent(hwnd, req, std::move(payload), &resp), resp)) return false;
  *result = static_cast<LRESULT>(resp.result);
  return true;
}

bool RemoteShowWindow(HWND hwnd, int command, BOOL* was_visible) {
  Response resp{};
  Request req = RequestFor(kShow, hwnd, 0, static_cast<WPARAM>(command));
  if (!Succeeded(ExchangeServingSent(hwnd, req, {}, &resp), resp)) return false;
  *was_visible = resp.result ? TRUE : FALSE;
  return true;
}

bool RemoteSetForeground(HWND hwnd) {
  Response resp{};
  return Succeeded(ExchangeServingSent(hwnd, RequestFor(kForeground, hwnd), {}, &resp), resp) &&
         resp.result != 0;
}

bool RemoteIsWindow(HWND hwnd) {
  Response resp{};
  return Exchange(BlockOf(hwnd), RequestFor(kIsWindow, hwnd), nullptr, &resp, nullptr) ==
             Outcome::kAnswered &&
         resp.ok && resp.result;
}

bool RemoteClassName(HWND hwnd, std::u16string* name) {
  Response resp{};
  return Succeeded(Exchange(BlockOf(hwnd), RequestFor(kClassName, hwnd), nullptr, &resp, name),
                   resp);
}

DWORD RemoteOwnerIds(HWND hwnd, DWORD* process_id) {
  Response resp{};
  if (!Succeeded(Exchange(BlockOf(hwnd), RequestFor(kOwnerIds, hwnd), nullptr, &resp, nullptr),
                 resp)) {
    return 0;
  }
  const uint64_t ids = static_cast<uint64_t>(resp.result);
  if (process_id) *process_id = static_cast<DWORD>(ids & 0xFFFFFFFFu);
  return static_cast<DWORD>(ids >> 32);
}

HWND RemoteFind(LPCWSTR class_name, LPCWSTR window_name) {
  std::u16string cls = ToU16(class_name);
  std::u16string title = ToU16(window_name);
  std::u16string all = cls + title;
  Request req{kFind, 0, 0, 0, 0, 0, static_cast<uint32_t>(all.size() * sizeof(char16_t)),
              static_cast<uint32_t>(cls.size())};
  req.extra = (class_name ? 1u : 0u) | (window_name ? 2u : 0u);
  std::vector<uint32_t> own;
  {
    WaitGuard lock(WaitLock());
    own = Self().blocks;
  }
  DIR* dir = opendir(RunDir().c_str());
  if (!dir) {
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  std::vector<uint32_t> blocks;
  while (dirent* entry = readdir(dir)) {
    unsigned block = 0;
    char tail[8] = {};
    if (std::sscanf(entry->d_name, "%u.%5s", &block, tail) != 2 || std::strcmp(tail, "sock")) {
      continue;
    }
    bool mine = false;
    for (uint32_t b : own) mine = mine || b == block;
    if (!mine && block > 0 && block <= kMaxBlock) blocks.push_back(block);
  }
  closedir(dir);
  // A peer that is stopped or does not answer is passed over, and said to
  // have been when nothing is found: its window may be the one looked for.
  bool passed_over = false;
  for (uint32_t block : blocks) {
    Response resp{};
    Outcome outcome = Exchange(block, req, all.data(), &resp, nullptr);
    if (outcome == Outcome::kNoProcess) unlink(SocketPath(block).c_str());  // a process gone
    if (outcome == Outcome::kAnswered && resp.ok && resp.result) {
      return reinterpret_cast<HWND>(static_cast<uintptr_t>(resp.result));
    }
    passed_over = passed_over || outcome == Outcome::kNoAnswer;
  }
  SetLastError(passed_over ? ERROR_TIMEOUT : ERROR_SUCCESS);
  return nullptr;
}

void SetPostQueuedHookForTesting(void (*hook)()) { g_post_queued_hook = hook; }

}  // namespace platform
