#include "fake_service/header_preserving_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

HeaderPreservingRelay::~HeaderPreservingRelay() { Stop(); }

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
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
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
      ++active_relays_;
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
  std::string head;
  char buffer[16384];
  size_t head_end = std::string::npos;
  while (head_end == std::string::npos) {
    ssize_t got = recv(client, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || head.size() > kMaxHead) return;
    head.append(buffer, static_cast<size_t>(got));
    head_end = head.find("\r\n\r\n");
  }
  std::string rest = head.substr(head_end + 4);
  head.resize(head_end + 4);

  int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (upstream < 0) return;
  if (!Track(upstream)) {
    close(upstream);
    return;
  }
  sockaddr_in address = Loopback(upstream_port_);
  std::string escaped = PrepareHead(head);
  if (connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      SendAll(upstream, escaped.data(), escaped.size()) &&
      SendAll(upstream, rest.data(), rest.size())) {
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    bool client_open = true;
    for (;;) {
      int ready = poll(fds, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) break;
      if (fds[1].revents) {
        ssize_t got = recv(upstream, buffer, sizeof(buffer), 0);
        // The server closed (or cut its reply): so does the relay.
        if (got <= 0 || !SendAll(client, buffer, static_cast<size_t>(got))) break;
      }
      if (client_open && fds[0].revents) {
        ssize_t got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) {
          // The client has sent all it will; keep relaying the reply.
          client_open = false;
          fds[0].fd = -1;
          shutdown(upstream, SHUT_WR);
        } else if (!SendAll(upstream, buffer, static_cast<size_t>(got))) {
          break;
        }
      }
    }
  }
  Untrack(upstream);
  close(upstream);
}

}  // namespace fake_service
