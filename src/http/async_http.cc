#include "http/async_http.h"

#include <curl/curl.h>
#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "base/logging.h"
#include "base/sys_string_conversions.h"
#include "http/connection_manager.h"
#include "http/gunzip.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/user/message.h"
#include "platform/kernel/wait.h"

namespace http_config {
extern const char kGatewayPrefix[];
}  // namespace http_config

namespace {

const char kUserAgent[] = "wuzo 1.0";
// How often a running request looks at its wake-up event.
const int kWakeCheckMs = 50;

std::mutex g_gateway_lock;
std::string* g_gateway_prefix = nullptr;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one transfer collects from libcurl's callbacks.
struct Transfer {
  CURL* easy = nullptr;
  std::string* memory = nullptr;
  FILE* file = nullptr;
  HWND progress_window = nullptr;
  uint64_t bytes_so_far = 0;
  std::string content_encoding;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Transfer* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (transfer->file) {
    if (fwrite(data, 1, bytes, transfer->file) != bytes) return 0;
  } else {
    if (transfer->memory->size() + bytes > kMaxDecodedBodySize) return 0;
    transfer->memory->append(data, bytes);
  }
  transfer->bytes_so_far += bytes;
  curl_off_t total = -1;
  if (transfer->progress_window &&
      curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK &&
      total > 0) {
    PostMessageW(transfer->progress_window, kMsgHttpProgress,
                 static_cast<WPARAM>(transfer->bytes_so_far * 100 / static_cast<uint64_t>(total)), 0);
  }
  return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Transfer* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  std::string line(data, bytes);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  static const char kEncoding[] = "Content-Encoding:";
  if (line.compare(0, 5, "HTTP/") == 0) {
    transfer->content_encoding.clear();  // a new response (after "100 Continue")
  } else if (strncasecmp(line.c_str(), kEncoding, sizeof(kEncoding) - 1) == 0) {
    std::string value = line.substr(sizeof(kEncoding) - 1);
    size_t start = value.find_first_not_of(" \t");
    transfer->content_encoding = start == std::string::npos ? std::string() : value.substr(start);
    while (!transfer->content_encoding.empty() &&
           (transfer->content_encoding.back() == ' ' || transfer->content_encoding.back() == '\t'))
      transfer->content_encoding.pop_back();
  }
  return bytes;
}

// Splits "scheme://authority/path?query" into the authority and the rest
// (which starts with "/", or is "/" when the URL has no path).
bool SplitUrl(const std::string& url, std::string* authority, std::string* path_and_query) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return false;
  size_t host_start = scheme_end + 3;
  size_t host_end = url.find_first_of("/?#", host_start);
  *authority = url.substr(host_start, host_end == std::string::npos ? std::string::npos : host_end - host_start);
  size_t at = authority->rfind('@');
  if (at != std::string::npos) authority->erase(0, at + 1);
  std::string rest = host_end == std::string::npos ? std::string() : url.substr(host_end);
  size_t fragment = rest.find('#');
  if (fragment != std::string::npos) rest.erase(fragment);
  *path_and_query = rest.empty() || rest[0] != '/' ? "/" + rest : rest;
  return !authority->empty();
}

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiFree {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct FileClose {
  void operator()(FILE* file) const { fclose(file); }
};

std::atomic<AsyncHttp::TrafficCounter> g_traffic_counter{nullptr};

// libcurl keeps the connections it may reuse (and its DNS answers) in the
// multi handle, which serves one thread at a time: each thread keeps its own
// pair of handles for all its requests, and its connections with them.
class ThreadHandles {
 public:
  ThreadHandles() : multi_(curl_multi_init()), easy_(curl_easy_init()) {}
  CURLM* multi() const { return multi_.get(); }
  CURL* easy() const { return easy_.get(); }

 private:
  // The easy handle goes first: the connections stay with the multi handle.
  std::unique_ptr<CURLM, MultiFree> multi_;
  std::unique_ptr<CURL, EasyFree> easy_;
};

ThreadHandles& HandlesOfThisThread() {
  thread_local ThreadHandles handles;
  return handles;
}

// Ends a POST that libcurl would send a second time: it resends a request
// on a fresh connection when a kept one closed before any answer came, but
// the service may have acted on the first one. Counts the sends in `user`.
int OnlyOneSend(void* user, char*, char*, int, int) {
  int* sends = static_cast<int*>(user);
  return ++*sends == 1 ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

// Hands what `easy` moved to the traffic counter.
void CountTraffic(CURL* easy) {
  AsyncHttp::TrafficCounter counter = g_traffic_counter.load();
  if (!counter) return;
  curl_off_t body_sent = 0, body_received = 0;
  long request_size = 0, header_size = 0;
  if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &body_sent) != CURLE_OK ||
      curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &body_received) != CURLE_OK ||
      curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &request_size) != CURLE_OK ||
      curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &header_size) != CURLE_OK)
    return;
  // The request's size holds the body too when curl sent both together.
  const int64_t sent = request_size >= body_sent ? request_size : request_size + body_sent;
  const int64_t received = body_received + header_size;
  if (sent > 0 || received > 0) counter(sent, received);
}

// Creates or empties the file a download writes.
bool OpenDownloadFile(const std::u16string& path, std::unique_ptr<FILE, FileClose>* file) {
  std::string native;
  if (platform::NativePath(path.c_str(), &native)) file->reset(fopen(native.c_str(), "wb"));
  if (!*file) LOG(ERROR) << "cannot open the download file";
  return *file != nullptr;
}

// Every request's header lines: the object's own, then the fixed ones.
bool BuildHeaderList(const std::vector<std::pair<std::string, std::string>>& headers,
                     bool accept_gzip, bool post, const std::string& online_host,
                     std::unique_ptr<curl_slist, SlistFree>* list) {
  std::vector<std::string> lines;
  for (const auto& header : headers) lines.push_back(header.first + ": " + header.second);
  if (accept_gzip) lines.push_back("Accept-Encoding: gzip");
  if (post) {
    lines.push_back("Content-Type: text");
    lines.push_back("Expect:");
  }
  if (!online_host.empty()) lines.push_back("X-Online-Host: " + online_host);
  curl_slist* all = nullptr;
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(all, line.c_str());
    if (!grown) {
      curl_slist_free_all(all);
      return false;
    }
    all = grown;
  }
  list->reset(all);
  return true;
}

// Sets up `easy` for one request; the first option libcurl refuses ends it.
CURLcode SetOptions(CURL* easy, const std::string& url, curl_slist* headers, long limit_ms,
                    Transfer* transfer, bool post, const void* body, size_t length, int* sends) {
  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_TIMEOUT_MS, limit_ms);
  set(CURLOPT_WRITEFUNCTION, OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(transfer));
  set(CURLOPT_HEADERFUNCTION, OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(transfer));
  if (post) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? length : 0));
    set(CURLOPT_POSTFIELDS, body && length ? body : static_cast<const void*>(""));
    set(CURLOPT_PREREQFUNCTION, OnlyOneSend);
    set(CURLOPT_PREREQDATA, static_cast<void*>(sends));
  }
  return code;
}

// How the wait for one transfer ended.
struct Outcome {
  bool wait_failed = false;  // the wait itself failed: nothing is known
  bool woken = false;        // the wake-up event ended it
  bool done = false;         // libcurl finished the transfer, with `result`
  CURLcode result = CURLE_OK;
};

// Runs `easy` on `multi` until it finishes, the wake-up event (may be null)
// is signalled, or the wait fails.
Outcome RunTransfer(CURLM* multi, CURL* easy, HANDLE wake_event) {
  Outcome outcome;
  CURLMcode added = curl_multi_add_handle(multi, easy);
  if (added != CURLM_OK) {
    LOG(ERROR) << "cannot start the request: " << curl_multi_strerror(added);
    outcome.wait_failed = true;
    return outcome;
  }
  for (;;) {
    // Looked at before libcurl moves, so a request whose event is already
    // signalled, or cannot be waited on, sends nothing.
    if (wake_event) {
      DWORD wake = WaitForSingleObject(wake_event, 0);
      if (wake == WAIT_OBJECT_0) {
        outcome.woken = true;
        break;
      }
      if (wake != WAIT_TIMEOUT) {
        LOG(ERROR) << "cannot wait on the wake-up event";
        outcome.wait_failed = true;
        break;
      }
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      outcome.wait_failed = true;
      break;
    }
    if (!running) break;
    if (curl_multi_poll(multi, nullptr, 0, kWakeCheckMs, nullptr) != CURLM_OK) {
      outcome.wait_failed = true;
      break;
    }
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
      outcome.result = message->data.result;
      outcome.done = true;
    }
  }
  CURLMcode removed = curl_multi_remove_handle(multi, easy);
  if (removed != CURLM_OK) {
    LOG(ERROR) << "cannot end the request: " << curl_multi_strerror(removed);
    outcome.wait_failed = true;
  }
  return outcome;
}

// The transfer finished, well or not, other than by the time limit.
bool TransferEnded(const Outcome& outcome) {
  return outcome.done && !outcome.woken && outcome.result != CURLE_OPERATION_TIMEDOUT;
}

// The transfer failed before anything reached the server.
bool Undelivered(const Outcome& outcome) {
  return outcome.done && (outcome.result == CURLE_COULDNT_RESOLVE_HOST ||
                          outcome.result == CURLE_COULDNT_RESOLVE_PROXY ||
                          outcome.result == CURLE_COULDNT_CONNECT);
}

}  // namespace

void AsyncHttp::SetTrafficCounter(TrafficCounter counter) {
  g_traffic_counter.store(counter);
}

void AsyncHttp::SetGatewayPrefix(const std::string& prefix) {
  std::lock_guard<std::mutex> hold(g_gateway_lock);
  if (!g_gateway_prefix) g_gateway_prefix = new std::string;
  *g_gateway_prefix = prefix;
}

std::string AsyncHttp::GetGatewayPrefix() {
  std::lock_guard<std::mutex> hold(g_gateway_lock);
  if (!g_gateway_prefix) g_gateway_prefix = new std::string(http_config::kGatewayPrefix);
  return *g_gateway_prefix;
}

AsyncHttp::AsyncHttp(const std::u16string& url, HANDLE wake_event)
    : url_(SysWideToUTF8(url)), wake_event_(wake_event) {
  EnsureDataConnection();
}

AsyncHttp::~AsyncHttp() = default;

void AsyncHttp::AddHeader(const std::string& name, const std::string& value) {
  headers_.emplace_back(name, value);
}

bool AsyncHttp::Perform(Verb verb, const void* body, size_t length, std::string* response,
                        const std::u16string* path, HWND progress_window, int* status) {
  // Whatever this request ends with, the retry decision and the caller
  // read only its own: a request that ends before an answer has status 0.
  transfer_ended_ = false;
  undelivered_ = false;
  body_received_ = 0;
  body_announced_ = -1;
  if (status) *status = 0;
  InitCurlOnce();

  std::string request_url;
  std::string online_host;
  if (!RequestTarget(&request_url, &online_host)) return false;
  std::unique_ptr<FILE, FileClose> file;
  if (verb == Verb::kDownload && !OpenDownloadFile(*path, &file)) return false;
  ThreadHandles& handles = HandlesOfThisThread();
  if (!handles.easy() || !handles.multi()) return false;
  CURL* e = handles.easy();
  curl_easy_reset(e);

  std::unique_ptr<curl_slist, SlistFree> header_list;
  if (!BuildHeaderList(headers_, verb != Verb::kDownload, verb == Verb::kPost, online_host,
                       &header_list)) {
    LOG(ERROR) << "cannot build the request headers";
    return false;
  }
  std::string raw;
  Transfer transfer;
  transfer.easy = e;
  transfer.memory = &raw;
  transfer.file = file.get();
  transfer.progress_window = verb == Verb::kDownload ? progress_window : nullptr;
  int sends = 0;
  const CURLcode set = SetOptions(e, request_url, header_list.get(), wait_limit_ms_, &transfer,
                                  verb == Verb::kPost, body, length, &sends);
  if (set != CURLE_OK) {
    LOG(ERROR) << "cannot set up the request: " << curl_easy_strerror(set);
    return false;
  }

  const Outcome outcome = RunTransfer(handles.multi(), e, wake_event_);
  CountTraffic(e);
  if (outcome.wait_failed) return false;
  transfer_ended_ = TransferEnded(outcome);
  undelivered_ = Undelivered(outcome);
  body_received_ = static_cast<int64_t>(transfer.bytes_so_far);
  curl_off_t announced = -1;
  if (curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK)
    body_announced_ = announced;
  long code = 0;
  if (curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) code = 0;
  if (status) *status = static_cast<int>(code);
  if (!outcome.done || outcome.result != CURLE_OK) return false;
  if (verb == Verb::kDownload) return fclose(file.release()) == 0;
  return DecodeBody(raw, transfer.content_encoding, response);
}

bool AsyncHttp::RequestTarget(std::string* request_url, std::string* online_host) const {
  online_host->clear();
  if (!gateway_) {
    *request_url = url_;
    return true;
  }
  std::string path_and_query;
  if (!SplitUrl(url_, online_host, &path_and_query)) return false;
  std::string prefix = GetGatewayPrefix();
  if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  *request_url = prefix + path_and_query;
  return true;
}

bool AsyncHttp::DecodeBody(const std::string& raw, const std::string& content_encoding,
                           std::string* response) {
  if (raw.empty()) return true;
  std::string decoded;
  if (content_encoding != "gzip") {
    decoded = raw;
  } else {
    int error = Z_OK;
    if (!GunzipBuffer(raw, kMaxDecodedBodySize, &decoded, &error)) {
      LOG(ERROR) << "Error from zlib: " << zError(error);
      return false;
    }
  }
  // A gzip body that decodes to nothing is as empty as a plain one.
  if (!decoded.empty()) response->swap(decoded);
  return true;
}

bool AsyncHttp::Get(std::vector<uint8_t>* body, int* status) {
  std::string response;
  if (!Perform(Verb::kGet, nullptr, 0, &response, nullptr, nullptr, status)) return false;
  if (!response.empty()) body->assign(response.begin(), response.end());
  return true;
}

bool AsyncHttp::Post(const void* body, size_t length, std::string* response, int* status) {
  return Perform(Verb::kPost, body, length, response, nullptr, nullptr, status);
}

bool AsyncHttp::DownloadFile(const std::u16string& path, int* status, HWND progress_window) {
  return Perform(Verb::kDownload, nullptr, 0, nullptr, &path, progress_window, status);
}

bool AsyncHttp::MayRetry(Verb verb) const {
  if (!transfer_ended_) return false;
  if (url_.size() < 7 || strncasecmp(url_.c_str(), "http://", 7) != 0) return false;
  if (GetGatewayPrefix().empty()) return false;
  return verb != Verb::kPost || undelivered_;
}

bool AsyncHttp::GetWithRetry(std::vector<uint8_t>* body, int* status) {
  if (Get(body, status)) return true;
  if (!MayRetry(Verb::kGet)) return false;
  gateway_ = true;
  return Get(body, status);
}

bool AsyncHttp::PostDataWithRetry(const void* body, size_t length, std::string* response, int* status) {
  if (Post(body, length, response, status)) return true;
  if (!MayRetry(Verb::kPost)) return false;
  gateway_ = true;
  return Post(body, length, response, status);
}

bool AsyncHttp::PostWithRetry(const std::string& body, std::string* response, int* status) {
  return PostDataWithRetry(body.data(), body.size(), response, status);
}

bool AsyncHttp::DownloadFileWithRetry(const std::u16string& path, int* status, HWND progress_window) {
  if (DownloadFile(path, status, progress_window)) return true;
  if (!MayRetry(Verb::kDownload)) return false;
  gateway_ = true;
  return DownloadFile(path, status, progress_window);
}

bool AsyncHttp::GetString(std::string* response, int* status) {
  std::vector<uint8_t> body;
  if (!GetWithRetry(&body, status)) return false;
  response->assign(body.begin(), body.end());
  return true;
}
