// AsyncHttp: one HTTP request at a time, run synchronously on the calling
// thread over libcurl, returning the status and the body.
//
// Every request carries "User-Agent: wuzo 1.0" and the object's own headers;
// GET and POST also "Accept-Encoding: gzip" (sent by hand: a body labelled
// exactly "gzip" is inflated here and returned as its decoded bytes, the
// same shape as a plain body; either may be up to 16 MB), POST
// "Content-Type: text".
// Redirects are not followed. A request waits at most 180000 ms; signalling
// the optional wake-up event from another thread ends the wait early (one
// signalled before the request starts sends nothing), and a wake-up event
// that cannot be waited on (closed) fails the request.
//
// The *WithRetry operations send a failed request once more through the
// operator's WAP gateway when one is configured, the URL is plain http (an
// https request never goes through it), and the server cannot have acted
// on the first try: a GET (or download) is retried after any failure the
// transfer reported, a POST only when it could not be delivered at all
// (host not resolved, connection refused). A time-out, a wake-up, a failed
// wait or a request that never started is never retried, whatever an
// earlier request of the object recorded. After a retry the object stays in
// gateway mode.
//
// Requests of one thread to the same server share one connection, kept
// open between them for as long as the server keeps it. A request that
// finds its kept connection closed opens a new one by itself; when the
// connection closes after the request went out and before any answer, a
// GET or download is sent once more on a new connection, a POST (which the
// server may have acted on) fails instead.
//
// Not thread safe; one object per caller, normally on the caller's stack.
#ifndef WUZO_HTTP_ASYNC_HTTP_H_
#define WUZO_HTTP_ASYNC_HTTP_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

// Posted to the progress window of a download: wParam is the percentage of
// the announced Content-Length received so far, lParam 0.
const UINT kMsgHttpProgress = 0x8075;

class AsyncHttp {
 public:
  // `url` is converted to UTF-8. Makes sure a data connection is up (the
  // result is not needed: a request without one fails by itself).
  AsyncHttp(const std::u16string& url, HANDLE wake_event);
  ~AsyncHttp();

  AsyncHttp(const AsyncHttp&) = delete;
  AsyncHttp& operator=(const AsyncHttp&) = delete;

  // Sent with every later request of this object, in the order added.
  void AddHeader(const std::string& name, const std::string& value);

  // Each returns true when the transfer completed (any status; the caller
  // judges it) and a gzip body decoded. `status` is written whatever the
  // outcome: the HTTP status the last request received, 0 when it received
  // none (also when it was never sent). An empty body (also a gzip body that
  // decodes to nothing) leaves the out buffer untouched.
  bool Get(std::vector<uint8_t>* body, int* status);
  bool Post(const void* body, size_t length, std::string* response, int* status);
  // Streams the body into the file at `path` (created or emptied first; the
  // request is not sent when it cannot be opened). A partial file is left
  // on failure. `progress_window` may be null.
  bool DownloadFile(const std::u16string& path, int* status, HWND progress_window);

  bool GetWithRetry(std::vector<uint8_t>* body, int* status);
  bool PostDataWithRetry(const void* body, size_t length, std::string* response, int* status);
  bool PostWithRetry(const std::string& body, std::string* response, int* status);
  bool DownloadFileWithRetry(const std::u16string& path, int* status, HWND progress_window);
  // GetWithRetry into a string, set only on success.
  bool GetString(std::string* response, int* status);

  const std::string& url() const { return url_; }
  bool via_gateway() const { return gateway_; }
  bool transfer_ended() const { return transfer_ended_; }
  // The body bytes the last request's reply brought (as sent, before any
  // decoding) and the length its headers announced, -1 when they announced
  // none: a reply whose body was cut short brought fewer.
  int64_t body_received() const { return body_received_; }
  int64_t body_announced() const { return body_announced_; }
  // Shortens the 180000 ms limit (tests).
  void set_wait_limit_ms(long limit) { wait_limit_ms_ = limit; }

  // The gateway's "http://host[:port]" prefix; empty turns the gateway off.
  // Starts as the build's WUZO_GATEWAY_PREFIX.
  static void SetGatewayPrefix(const std::string& prefix);
  static std::string GetGatewayPrefix();

  // Told the bytes of every transfer that reached the server (headers
  // included), on the requesting thread; null counts nothing. The program
  // installs the traffic counters here.
  typedef void (*TrafficCounter)(int64_t sent, int64_t received);
  static void SetTrafficCounter(TrafficCounter counter);

 private:
  enum class Verb { kGet, kPost, kDownload };

  // One request; `response` receives the decoded body of GET and POST.
  // Starts by forgetting how the previous request ended.
  bool Perform(Verb verb, const void* body, size_t length, std::string* response,
               const std::u16string* path, HWND progress_window, int* status);
  // The URL to ask and, through the gateway, the "X-Online-Host" to name.
  bool RequestTarget(std::string* request_url, std::string* online_host) const;
  // The response of a completed GET or POST, decoded into `response`.
  bool DecodeBody(const std::string& raw, const std::string& content_encoding,
                  std::string* response);
  // Whether a failed first try may go through the gateway (reads only what
  // the last request recorded).
  bool MayRetry(Verb verb) const;

  std::string url_;
  HANDLE wake_event_;
  bool gateway_ = false;
  bool transfer_ended_ = false;
  // The last failure happened before anything reached the server.
  bool undelivered_ = false;
  int64_t body_received_ = 0;
  int64_t body_announced_ = -1;
  long wait_limit_ms_ = 180000;
  std::vector<std::pair<std::string, std::string>> headers_;
};

#endif  // WUZO_HTTP_ASYNC_HTTP_H_
