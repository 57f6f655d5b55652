// cpp-httplib (0.11) percent-decodes every header value it parses, so a
// server behind it cannot tell "tok%2Fen" from "tok/en" in an Authorization
// header, and it compresses some replies on its own when the client accepts
// gzip. This relay stands in front of such a server on loopback: it escapes
// each "%" of the request's header lines as "%25", which the server decodes
// back to the bytes the client sent, hands "Accept-Encoding" on under the
// name kRelayedAcceptEncoding so that the server never compresses, and
// passes everything else through unchanged in both directions, including a
// reply cut short. A connection the client keeps open carries one request
// after another, each head prepared alike (bodies are told apart by their
// Content-Length; after a chunked request body the rest of the connection
// passes unchanged). Each client connection has one to the server behind.
#ifndef FAKE_SERVICE_HEADER_PRESERVING_RELAY_H_
#define FAKE_SERVICE_HEADER_PRESERVING_RELAY_H_

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace fake_service {

class HeaderPreservingRelay {
 public:
  HeaderPreservingRelay() = default;
  ~HeaderPreservingRelay();
  HeaderPreservingRelay(const HeaderPreservingRelay&) = delete;
  HeaderPreservingRelay& operator=(const HeaderPreservingRelay&) = delete;

  // Listens on 127.0.0.1:|port| (0: any free port) and relays each
  // connection to 127.0.0.1:|upstream_port|. False when it cannot listen.
  bool Start(int port, int upstream_port);
  // Closes the listener and every relayed connection, and waits for them.
  void Stop();
  int port() const { return port_; }
  // Client connections accepted since Start().
  int accepted() const;
  // Closes every open connection, client's and server's, without passing on
  // anything more; the listener stays open.
  void CutConnections();

  static const char kRelayedAcceptEncoding[];

  // The request head as it is passed on (exposed for tests).
  static std::string PrepareHead(const std::string& head);

 private:
  void AcceptLoop();
  void Relay(int client);
  bool Track(int fd);
  void Untrack(int fd);
  void ShutDownOpenConnections();

  int listen_fd_ = -1;
  int port_ = 0;
  int upstream_port_ = 0;
  std::thread accept_thread_;

  mutable std::mutex mutex_;
  std::condition_variable relays_done_;
  std::set<int> open_fds_;
  int active_relays_ = 0;
  int accepted_ = 0;
  bool stopping_ = false;
};

}  // namespace fake_service

#endif  // FAKE_SERVICE_HEADER_PRESERVING_RELAY_H_
