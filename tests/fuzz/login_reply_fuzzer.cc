// Fuzz entry point for the replies of the login and registration requests:
// any body is read as a reply object or refused without a crash, and an
// account taken from a reply always has a uid, and a token, secret and
// queue name that can go into every later request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/values.h"
#include "client/account_reply.h"
#include "http/oauth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<DictionaryValue> reply =
      ReadReplyObject(std::string(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  // The other fields the account requests read.
  int64_t number = 0;
  for (const char16_t* key : {u"uid", u"status", u"user_status"})
    ReadReplyInt64(*reply, key, &number);
  std::u16string text;
  for (const char16_t* key : {u"name", u"avatar", u"error"}) reply->GetWideString(key, &text);

  AccountReply account;
  if (!ReadAccountReply(*reply, &account)) return 0;
  if (account.uid == 0 || account.token.empty() || account.secret.empty() ||
      account.queue_name.empty() || !IsHeaderSafeOAuthText(account.token) ||
      !IsHeaderSafeOAuthText(account.secret))
    abort();
  return 0;
}
