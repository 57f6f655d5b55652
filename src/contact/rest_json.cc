#include "contact/rest_json.h"

#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/values.h"
#include "client/profile.h"
#include "http/oauth_http.h"

namespace contact {

namespace {

template <typename T>
std::unique_ptr<T> ReadAs(const std::string& response, Value::ValueType type) {
  std::unique_ptr<Value> root(JSONReader::Read(response, false));
  if (!root || !root->IsType(type)) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(root.release()));
}

}  // namespace

bool PostSignedJson(const std::u16string& path, const Value& body, std::string* response,
                    int* status) {
  std::string text;
  JSONWriter::Write(&body, false, &text);
  OAuthHttp http(Profile::GetInstance()->BuildRestUrl(path), nullptr);
  return http.PostSigned(text, response, status);
}

std::unique_ptr<ListValue> ReadJsonList(const std::string& response) {
  return ReadAs<ListValue>(response, Value::TYPE_LIST);
}

std::unique_ptr<DictionaryValue> ReadJsonObject(const std::string& response) {
  return ReadAs<DictionaryValue>(response, Value::TYPE_DICTIONARY);
}

}  // namespace contact
