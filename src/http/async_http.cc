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
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &body_sent);
  curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &body_received);
  curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &request_size);
  curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &header_size);
  // The request's size holds the body too when curl sent both together.
  const int64_t sent = request_size >= body_sent ? request_size : request_size + body_sent;
  const int64_t received = body_received + header_size;
  if (sent > 0 || received > 0) counter(sent, received);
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
  InitCurlOnce();
  std::string request_url = url_;
  std::string online_host;
  if (gateway_) {
    std::string path_and_query;
    std::string prefix = GetGatewayPrefix();
    if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    if (!SplitUrl(url_, &online_host, &path_and_query)) return false;
    request_url = prefix + path_and_query;
  }

  std::unique_ptr<FILE, FileClose> file;
  if (verb == Verb::kDownload) {
    std::string native;
    if (platform::NativePath(path->c_str(), &native)) file.reset(fopen(native.c_str(), "wb"));
    if (!file) {
      LOG(ERROR) << "cannot open the download file";
      return false;
    }
  }

  ThreadHandles& handles = HandlesOfThisThread();
  CURLM* multi = handles.multi();
  CURL* e = handles.easy();
  if (!e || !multi) return false;
  curl_easy_reset(e);

  curl_slist* list = nullptr;
  for (const auto& header : headers_) list = curl_slist_append(list, (header.first + ": " + header.second).c_str());
  if (verb != Verb::kDownload) list = curl_slist_append(list, "Accept-Encoding: gzip");
  if (verb == Verb::kPost) {
    list = curl_slist_append(list, "Content-Type: text");
    list = curl_slist_append(list, "Expect:");
  }
  if (!online_host.empty()) list = curl_slist_append(list, ("X-Online-Host: " + online_host).c_str());
  std::unique_ptr<curl_slist, SlistFree> header_list(list);

  std::string raw;
  Transfer transfer;
  transfer.easy = e;
  transfer.memory = &raw;
  transfer.file = file.get();
  transfer.progress_window = verb == Verb::kDownload ? progress_window : nullptr;

  curl_easy_setopt(e, CURLOPT_URL, request_url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, wait_limit_ms_);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  if (verb == Verb::kPost) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? length : 0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body && length ? body : "");
  }
  int sends = 0;
  if (verb == Verb::kPost) {
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnlyOneSend);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &sends);
  }

  curl_multi_add_handle(multi, e);
  bool wait_failed = false;
  bool woken = false;
  int running = 1;
  for (;;) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      wait_failed = true;
      break;
    }
    if (!running) break;
    if (wake_event_ && WaitForSingleObject(wake_event_, 0) == WAIT_OBJECT_0) {
      woken = true;
      break;
    }
    if (curl_multi_poll(multi, nullptr, 0, kWakeCheckMs, nullptr) != CURLM_OK) {
      wait_failed = true;
      break;
    }
  }
  CURLcode result = CURLE_OK;
  bool done = false;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == e) {
      result = message->data.result;
      done = true;
    }
  }
  curl_multi_remove_handle(multi, e);
  CountTraffic(e);
  if (wait_failed) return false;

  // Ended: the transfer finished, well or not, other than by the time limit.
  transfer_ended_ = done && !woken && result != CURLE_OPERATION_TIMEDOUT;
  undelivered_ = done && (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY ||
                          result == CURLE_COULDNT_CONNECT);
  long code = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
  if (status) *status = static_cast<int>(code);
  if (!done || result != CURLE_OK) return false;
  if (verb == Verb::kDownload) return fflush(file.get()) == 0;
  if (raw.empty()) return true;
  return DecodeBody(raw, transfer.content_encoding, response);
}

bool AsyncHttp::DecodeBody(const std::string& raw, const std::string& content_encoding,
                           std::string* response) {
  if (content_encoding != "gzip") {
    *response = raw;
    return true;
  }
  std::string decoded;
  int error = Z_OK;
  if (!GunzipBuffer(raw, kMaxDecodedBodySize, &decoded, &error)) {
    LOG(ERROR) << "Error from zlib: " << zError(error);
    return false;
  }
  // A decoded body ends with a 0 byte that counts in its length.
  decoded.push_back('\0');
  response->swap(decoded);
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
