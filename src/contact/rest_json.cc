#include "contact/rest_json.h"

#include "base/json/json_reader.h"
#include "base/logging.h"
#include "base/json/json_writer.h"
#include "base/values.h"
#include "client/profile.h"
#include "http/oauth_http.h"

namespace contact {

namespace {

// Enough of a body to tell an error page or a cut reply from a list.
const size_t kLoggedBodyBytes = 200;

template <typename T>
std::unique_ptr<T> ReadAs(const std::string& response, Value::ValueType type) {
  std::unique_ptr<Value> root(JSONReader::Read(response, false));
  if (!root || !root->IsType(type)) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(root.release()));
}

}  // namespace

bool PostSignedJson(const std::u16string& path, const Value& body, std::string* response,
                    int* status, std::string* failure) {
  std::string text;
  JSONWriter::Write(&body, false, &text);
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(path), nullptr);
  if (http.PostSigned(text, response, status)) return true;
  if (failure) *failure = DescribeTransferFailure(http, *status);
  return false;
}

std::string DescribeTransferFailure(const AsyncHttp& http, int status) {
  // The platform's last error says nothing about a transfer: what the
  // request itself recorded does.
  if (status == 0) return http.transfer_ended() ? "no reply came" : "no reply came in time";
  // A status line came, so the reply broke off in its body, or its body
  // could not be read.
  const std::string came = std::to_string(http.body_received());
  const int64_t announced = http.body_announced();
  if (announced < 0) return "the body did not come whole: " + came + " bytes came, its length unannounced";
  if (http.body_received() < announced)
    return "the body ended early: " + came + " of its " + std::to_string(announced) + " bytes came";
  return "its body of " + came + " bytes could not be read";
}

std::unique_ptr<ListValue> ReadJsonList(const std::string& response) {
  return ReadAs<ListValue>(response, Value::TYPE_LIST);
}

std::unique_ptr<DictionaryValue> ReadJsonObject(const std::string& response) {
  return ReadAs<DictionaryValue>(response, Value::TYPE_DICTIONARY);
}

std::string LoggedReplyStart(const std::string& response) {
  // The service's bytes must not make lines of their own in the log.
  std::string start = response.substr(0, kLoggedBodyBytes);
  for (char& c : start) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return "\"" + start + "\"" + (response.size() > kLoggedBodyBytes ? "..." : "");
}

void LogUnusableReply(const char* step, int status, const std::string& response) {
  LOG(WARNING) << step << ": unusable reply, status_code " << status << ": "
               << LoggedReplyStart(response);
}

}  // namespace contact
