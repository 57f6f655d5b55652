// Reading the replies of the account requests (login, guest account,
// registration): the body as a JSON object, and the account a login or
// guest-account reply must carry. Pure; any thread.
#ifndef WUZO_CLIENT_ACCOUNT_REPLY_H_
#define WUZO_CLIENT_ACCOUNT_REPLY_H_

#include <cstdint>
#include <memory>
#include <string>

class DictionaryValue;

// What a login or guest-account reply must carry.
struct AccountReply {
  int64_t uid = 0;
  std::string token;
  std::string secret;
  std::u16string queue_name;
};

// The reply body as a JSON object; null when it is anything else. Reading
// stops at the first NUL byte (a gzip body ends with one).
std::unique_ptr<DictionaryValue> ReadReplyObject(const std::string& body);

// `key` as an integer, or as decimal text; false, `out` untouched, when it
// is neither.
bool ReadReplyInt64(const DictionaryValue& reply, const char16_t* key, int64_t* out);

// A non-zero "uid", and a token, secret and queue name ("qname") that are
// not empty; the token and secret must be safe inside a header
// (IsHeaderSafeOAuthText), as every later request carries them. False
// when any is missing or unsafe.
bool ReadAccountReply(const DictionaryValue& reply, AccountReply* account);

#endif  // WUZO_CLIENT_ACCOUNT_REPLY_H_
