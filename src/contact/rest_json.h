// The JSON side of the contact code's signed REST calls: a body posted as
// compact JSON text, and a reply read as a list or an object.
#ifndef WUZO_CONTACT_REST_JSON_H_
#define WUZO_CONTACT_REST_JSON_H_

#include <memory>
#include <string>

class AsyncHttp;
class DictionaryValue;
class ListValue;
class Value;

namespace contact {

// Signed POST of `body` to the REST `path` (joined to the server URL);
// false when the transfer failed, and then `failure` (when given) says why,
// as DescribeTransferFailure does. `status` is set either way.
bool PostSignedJson(const std::u16string& path, const Value& body, std::string* response,
                    int* status, std::string* failure = nullptr);

// Why the last request of `http`, answered with `status`, failed in
// transfer, for the log: a reply whose body ended early ("the body ended
// early: 12 of its 40 bytes came"), or no reply at all.
std::string DescribeTransferFailure(const AsyncHttp& http, int status);

// The reply when it is a JSON list (object), else null.
std::unique_ptr<ListValue> ReadJsonList(const std::string& response);
std::unique_ptr<DictionaryValue> ReadJsonObject(const std::string& response);

// The start of a reply as it may stand in the log: at most 200 bytes,
// quoted, control characters replaced.
std::string LoggedReplyStart(const std::string& response);
// Logs (WARNING) why the reply to `step` was of no use: its status and the
// start of its body, so that a fault of the service can be told from ours.
void LogUnusableReply(const char* step, int status, const std::string& response);

}  // namespace contact

#endif  // WUZO_CONTACT_REST_JSON_H_
