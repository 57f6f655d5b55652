#include "fake_service/header_preserving_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fake_service {

namespace {

// A request head longer than this is not relayed.
constexpr size_t kMaxHead = 64 * 1024;

sockaddr_in Loopback(int port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Pieces are passed on as they come (a head, then its body): none may wait
// for the peer's delayed acknowledgement of the one before.
void SendAtOnce(int fd) {
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// The value of header `name` (lower case, with its colon) in a request
// head, without surrounding blanks; false when the head has none.
bool HeaderValue(const std::string& head, const char* name, std::string* value) {
  const size_t name_length = strlen(name);
  for (size_t start = head.find("\r\n"); start != std::string::npos;) {
    start += 2;
    size_t end = head.find("\r\n", start);
    if (end == std::string::npos) end = head.size();
    if (end - start >= name_length &&
        strncasecmp(head.c_str() + start, name, name_length) == 0) {
      size_t first = head.find_first_not_of(" \t", start + name_length);
      size_t last = head.find_last_not_of(" \t", end - 1);
      *value = first == std::string::npos || first >= end
                   ? std::string()
                   : head.substr(first, last + 1 - first);
      return true;
    }
    start = end < head.size() ? end : std::string::npos;
  }
  return false;
}

// How many body bytes follow a request head; false when the body is framed
// otherwise (chunked), so that only the end of the connection ends it.
bool BodyLength(const std::string& head, size_t* length) {
  std::string value;
  if (HeaderValue(head, "transfer-encoding:", &value) && strcasecmp(value.c_str(), "identity") != 0)
    return false;
  *length = 0;
  if (!HeaderValue(head, "content-length:", &value)) return true;
  char* end = nullptr;
  unsigned long long parsed = strtoull(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0') return false;
  *length = static_cast<size_t>(parsed);
  return true;
}

}  // namespace

HeaderPreservingRelay::~HeaderPreservingRelay() { Stop(); }

int HeaderPreservingRelay::accepted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accepted_;
}

void HeaderPreservingRelay::ShutDownOpenConnections() {
  for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
}

void HeaderPreservingRelay::CutConnections() {
  std::lock_guard<std::mutex> lock(mutex_);
  ShutDownOpenConnections();
}

const char HeaderPreservingRelay::kRelayedAcceptEncoding[] =
    "X-Relayed-Accept-Encoding";

std::string HeaderPreservingRelay::PrepareHead(const std::string& head) {
  static const char kAcceptEncoding[] = "accept-encoding:";
  const size_t name_length = sizeof(kAcceptEncoding) - 1;
  size_t line_end = head.find("\r\n");
  if (line_end == std::string::npos) return head;
  std::string result = head.substr(0, line_end + 2);
  for (size_t start = line_end + 2; start < head.size(); start = line_end + 2) {
    line_end = head.find("\r\n", start);
    if (line_end == std::string::npos) line_end = head.size();
    std::string line = head.substr(start, line_end - start);
    if (line.size() >= name_length &&
        strncasecmp(line.c_str(), kAcceptEncoding, name_length) == 0) {
      line = std::string(kRelayedAcceptEncoding) + line.substr(name_length - 1);
    }
    for (char c : line) {
      if (c == '%') {
        result += "%25";
      } else {
        result += c;
      }
    }
    if (line_end < head.size()) result += "\r\n";
  }
  return result;
}

bool HeaderPreservingRelay::Start(int port, int upstream_port) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return false;
  int yes = 1;
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address = Loopback(port);
  socklen_t length = sizeof(address);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listen_fd_, 64) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  port_ = ntohs(address.sin_port);
  upstream_port_ = upstream_port;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void HeaderPreservingRelay::Stop() {
  if (listen_fd_ < 0) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    ShutDownOpenConnections();
  }
  // Wakes the blocked accept().
  shutdown(listen_fd_, SHUT_RDWR);
  accept_thread_.join();
  close(listen_fd_);
  listen_fd_ = -1;
  std::unique_lock<std::mutex> lock(mutex_);
  relays_done_.wait(lock, [this] { return active_relays_ == 0; });
}

void HeaderPreservingRelay::AcceptLoop() {
  for (;;) {
    int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) {
        close(client);
        return;
      }
      SendAtOnce(client);
      ++active_relays_;
      ++accepted_;
      open_fds_.insert(client);
    }
    // Detached; Stop() waits for the count of active relays to drop to 0.
    std::thread([this, client] {
      Relay(client);
      Untrack(client);
      close(client);
      std::lock_guard<std::mutex> lock(mutex_);
      if (--active_relays_ == 0) relays_done_.notify_all();
    }).detach();
  }
}

bool HeaderPreservingRelay::Track(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  open_fds_.insert(fd);
  return true;
}

void HeaderPreservingRelay::Untrack(int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_fds_.erase(fd);
}

void HeaderPreservingRelay::Relay(int client) {
  char buffer[16384];
  // What the client sent that is not passed on yet, and how it is read:
  // a request head, `body_left` bytes of its body, or (after a body of
  // unknown length) everything to the end unchanged.
  std::string pending;
  size_t body_left = 0;
  bool raw = false;
  int upstream = -1;
  bool client_open = true;
  bool failed = false;
  // Passes on what `pending` holds that can be passed on now.
  auto forward = [&]() -> bool {
    while (!pending.empty()) {
      if (raw || body_left > 0) {
        size_t count = raw ? pending.size() : std::min(body_left, pending.size());
        if (!SendAll(upstream, pending.data(), count)) return false;
        pending.erase(0, count);
        if (!raw) body_left -= count;
        continue;
      }
      size_t head_end = pending.find("\r\n\r\n");
      if (head_end == std::string::npos) return pending.size() <= kMaxHead;
      std::string head = pending.substr(0, head_end + 4);
      pending.erase(0, head_end + 4);
      if (upstream < 0) {
        upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (upstream < 0) return false;
        if (!Track(upstream)) {
          close(upstream);
          upstream = -1;
          return false;
        }
        SendAtOnce(upstream);
        sockaddr_in address = Loopback(upstream_port_);
        if (connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
          return false;
      }
      raw = !BodyLength(head, &body_left);
      std::string escaped = PrepareHead(head);
      if (!SendAll(upstream, escaped.data(), escaped.size())) return false;
    }
    return true;
  };
  while (!failed) {
    pollfd fds[2] = {{client_open ? client : -1, POLLIN, 0}, {upstream, POLLIN, 0}};
    int ready = poll(fds, upstream < 0 ? 1 : 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (upstream >= 0 && fds[1].revents) {
      ssize_t got = recv(upstream, buffer, sizeof(buffer), 0);
      // The server closed (or cut its reply): so does the relay.
      if (got <= 0 || !SendAll(client, buffer, static_cast<size_t>(got))) break;
    }
    if (client_open && fds[0].revents) {
      ssize_t got = recv(client, buffer, sizeof(buffer), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // The client has sent all it will; keep relaying the reply.
        if (upstream < 0) break;
        client_open = false;
        shutdown(upstream, SHUT_WR);
      } else {
        pending.append(buffer, static_cast<size_t>(got));
        failed = !forward();
      }
    }
  }
  if (upstream >= 0) {
    Untrack(upstream);
    close(upstream);
  }
}

}  // namespace fake_service
