#include "contact/media_upload.h"

#include <algorithm>
#include <memory>

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/logging.h"
#include "base/md5.h"
#include "base/string_printf.h"
#include "base/values.h"
#include "client/profile.h"
#include "contact/rest_json.h"
#include "http/oauth_http.h"

namespace {

// The reply as an object, or null.
std::unique_ptr<DictionaryValue> ParseObject(const std::string& response) {
  std::unique_ptr<Value> root(JSONReader::Read(response.c_str(), false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY)) return nullptr;
  return std::unique_ptr<DictionaryValue>(static_cast<DictionaryValue*>(root.release()));
}

// The id and address of a finished upload; false when either is missing.
bool ReadUploaded(const DictionaryValue& reply, int64_t* server_id, std::u16string* url) {
  return reply.GetInteger64(u"id", server_id) && reply.GetWideString(u"src", url);
}

// Logs why a request of the upload `name` failed: a transfer that did not
// complete, or the service's status and the start of its reply. The platform's last error says nothing
// here: no call of the transfer sets it.
void LogFailure(const char* name, const char* request, bool completed, int status,
                const std::string& response) {
  if (completed)
    LOG(INFO) << name << " failed: the " << request << " was answered with status_code "
              << status << ": " << contact::LoggedReplyStart(response);
  else
    LOG(INFO) << name << " failed: the " << request << " did not complete (status_code "
              << status << ")";
}

// `path` is the REST path, `kind_key` / `kind` the field naming what is
// uploaded, `name` the operation's name in the log.
bool Upload(const std::vector<uint8_t>& bytes, const char16_t* path, const char16_t* kind_key,
            int kind, const char* name, int64_t* server_id, std::u16string* url) {
  if (!server_id || !url) return false;
  // Nothing to send: the service could only answer offsets outside the data.
  if (bytes.empty()) return false;
  const std::u16string rest_url = Profile::GetInstance()->BuildRestUrl(path);

  base::MD5Digest digest;
  base::MD5Sum(bytes.data(), bytes.size(), &digest);
  DictionaryValue announce;
  announce.SetString(u"md5", base::MD5DigestToBase16(digest));
  announce.SetInteger64(u"size", static_cast<int64_t>(bytes.size()));
  announce.SetInteger(kind_key, kind);
  std::string body;
  JSONWriter::Write(&announce, false, &body);

  std::string response;
  int status = 0;
  OAuthHttp first(rest_url, nullptr);
  const bool announced = first.PostSigned(body, &response, &status);
  std::unique_ptr<DictionaryValue> reply = ParseObject(response);
  if (!announced || status != 200 || !reply) {
    LogFailure(name, "announcement", announced, status, response);
    return false;
  }
  bool uploaded = false;
  reply->GetBoolean(u"uploaded", &uploaded);
  if (uploaded) return ReadUploaded(*reply, server_id, url);
  int upload_id = 0;
  if (!reply->GetInteger(u"upload_id", &upload_id)) return false;
  int offset = 0;
  reply->GetInteger(u"offset", &offset);

  const int64_t size = static_cast<int64_t>(bytes.size());
  int64_t chunk = static_cast<int64_t>(kUploadChunkSize);
  for (;;) {
    // An offset outside the data would make a chunk of negative length.
    if (offset < 0 || offset >= size) return false;
    int64_t length = std::min(chunk, size - offset);
    chunk = length;
    std::u16string chunk_url =
        rest_url + WideStringPrintf(u"?upload_id=%d&offset=%d&length=%d", upload_id, offset,
                                    static_cast<int>(length));
    OAuthHttp http(chunk_url, nullptr);
    response.clear();
    const bool sent =
        http.PostDataSigned(bytes.data() + offset, static_cast<size_t>(length), &response,
                            &status);
    reply = ParseObject(response);
    if (!sent || status != 200 || !reply || !reply->GetBoolean(u"uploaded", &uploaded)) {
      LogFailure(name, "chunk", sent, status, response);
      return false;
    }
    if (uploaded) return ReadUploaded(*reply, server_id, url);
    if (!reply->GetInteger(u"offset", &offset)) return false;
  }
}

}  // namespace

bool UploadPhoto(const std::vector<uint8_t>& bytes, int category, int64_t* server_id,
                 std::u16string* url) {
  return Upload(bytes, u"photo/bp_upload.json", u"category", category, "UploadPhoto",
                server_id, url);
}

bool UploadAudio(const std::vector<uint8_t>& bytes, int64_t* server_id, std::u16string* url) {
  return Upload(bytes, u"file/bp_upload.json", u"type", 1, "UploadAudio", server_id, url);
}
