// Window handles across the processes of one program folder.
//
// Each process that makes windows reserves a block of handle values from a
// counter file under device/run (the high 16 bits of a handle name its block)
// and serves its windows on a Unix-domain socket named after the block. A
// handle from another block is served by that socket: find, post and send
// (WM_COPYDATA's block is copied; other pointer parameters are not).
// Only peers of the same user are served.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/last_error.h"
#include "platform/kernel/program_folder.h"
#include "platform/user/queue_state.h"
#include "platform/kernel/wait.h"

namespace platform {

namespace {

const uint32_t kMaxBlock = 0x7FFF;  // handles stay positive 32-bit numbers
const uint32_t kMaxPayload = 16u << 20;

enum Op : uint32_t { kFind = 1, kPost = 2, kSend = 3, kCopyData = 4 };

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
  uint32_t pad;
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

int Connect(const std::string& path) {
  sockaddr_un addr;
  if (!MakeAddress(path, &addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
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
      if (probe < 0) {
        unlink(SocketPath(last).c_str());
        block = last;
        break;
      }
      close(probe);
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

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

void Serve(int fd) {
  Request req{};
  Response resp{};
  if (!PeerIsSameUser(fd) || !ReadAll(fd, &req, sizeof(req)) || req.payload_size > kMaxPayload) {
    close(fd);
    return;
  }
  std::vector<char> payload(req.payload_size);
  if (req.payload_size && !ReadAll(fd, payload.data(), payload.size())) {
    close(fd);
    return;
  }
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(req.hwnd));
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
    case kPost:
      if (IsLocalHandle(hwnd) && IsWindow(hwnd)) {
        resp.ok = PostMessageW(hwnd, req.message, req.wparam, req.lparam) ? 1 : 0;
      }
      break;
    case kSend:
      if (IsLocalHandle(hwnd) && IsWindow(hwnd)) {
        resp.result = SendMessageW(hwnd, req.message, req.wparam, req.lparam);
        resp.ok = 1;
      }
      break;
    case kCopyData:
      if (IsLocalHandle(hwnd) && IsWindow(hwnd)) {
        COPYDATASTRUCT cds{static_cast<ULONG_PTR>(req.extra), req.payload_size,
                           payload.empty() ? nullptr : payload.data()};
        resp.result =
            SendMessageW(hwnd, WM_COPYDATA, req.wparam, reinterpret_cast<LPARAM>(&cds));
        resp.ok = 1;
      }
      break;
    default:
      break;
  }
  WriteAll(fd, &resp, sizeof(resp));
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

uint32_t BlockOf(HWND hwnd) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd) >> 16);
}

bool Exchange(HWND hwnd, const Request& req, const void* payload, Response* resp) {
  uint32_t block = BlockOf(hwnd);
  if (block == 0 || block > kMaxBlock) return false;
  int fd = Connect(SocketPath(block));
  if (fd < 0) return false;
  bool ok = WriteAll(fd, &req, sizeof(req)) &&
            (req.payload_size == 0 || WriteAll(fd, payload, req.payload_size)) &&
            ReadAll(fd, resp, sizeof(*resp));
  close(fd);
  return ok;
}

struct PendingExchange {
  HWND hwnd;
  Request req;
  std::vector<char> payload;
  Response resp{};
  bool ok = false;
  bool done = false;
};

void* ExchangeThread(void* arg) {
  PendingExchange* pending = static_cast<PendingExchange*>(arg);
  bool ok = Exchange(pending->hwnd, pending->req, pending->payload.data(), &pending->resp);
  WaitGuard lock(WaitLock());
  pending->ok = ok;
  pending->done = true;
  NotifyWaitersLocked();
  return nullptr;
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
    if (!bound || listen(fd, 64) != 0 || rename(temp.c_str(), self.socket_path.c_str()) != 0) {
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
  Request req{kPost, message, reinterpret_cast<uintptr_t>(hwnd), wparam, lparam, 0, 0, 0};
  Response resp{};
  if (!Exchange(hwnd, req, nullptr, &resp) || !resp.ok) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

bool RemoteSend(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto pending = std::make_shared<PendingExchange>();
  pending->hwnd = hwnd;
  pending->req = Request{kSend, message, reinterpret_cast<uintptr_t>(hwnd), wparam, lparam, 0, 0, 0};
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT* cds = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (!cds || cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) return false;
    pending->req.op = kCopyData;
    pending->req.extra = cds->dwData;
    pending->req.lparam = 0;
    pending->req.payload_size = cds->cbData;
    const char* data = static_cast<const char*>(cds->lpData);
    pending->payload.assign(data, data + cds->cbData);
  }
  // The exchange runs on its own thread so that this one can serve messages
  // sent to it meanwhile (the receiver may send back).
  auto* raw = new std::shared_ptr<PendingExchange>(pending);
  if (!StartDetached(
          [](void* arg) -> void* {
            auto* holder = static_cast<std::shared_ptr<PendingExchange>*>(arg);
            ExchangeThread(holder->get());
            delete holder;
            return nullptr;
          },
          raw)) {
    delete raw;
    return false;
  }
  WaitGuard lock(WaitLock());
  WaitServingSentLocked(lock, &pending->done);
  if (!pending->ok || !pending->resp.ok) return false;
  *result = static_cast<LRESULT>(pending->resp.result);
  return true;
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
  if (!dir) return nullptr;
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
  for (uint32_t block : blocks) {
    HWND probe = reinterpret_cast<HWND>(static_cast<uintptr_t>(block) << 16);
    Response resp{};
    if (!Exchange(probe, req, all.data(), &resp)) {
      if (errno == ECONNREFUSED) unlink(SocketPath(block).c_str());  // a process gone
      continue;
    }
    if (resp.ok && resp.result) {
      return reinterpret_cast<HWND>(static_cast<uintptr_t>(resp.result));
    }
  }
  return nullptr;
}

}  // namespace platform
