/*
 * Parses an account reply body into a JSON object and reads the account fields from it, accepting
 * ids sent as numbers or as decimal text.
 */
#include "client/account_reply.h"

#include "base/json/json_reader.h"
#include "base/string_number_conversions.h"
#include "base/values.h"
#include "http/oauth.h"

std::unique_ptr<DictionaryValue> ReadReplyObject(const std::string& body) {
  std::unique_ptr<Value> root(JSONReader::Read(body.c_str(), false));
  if (!root || !root->IsType(Value::TYPE_DICTIONARY)) return nullptr;
  // Ownership moves from root to the returned pointer; the type check above is what allows the
  // downcast.
  return std::unique_ptr<DictionaryValue>(static_cast<DictionaryValue*>(root.release()));
}

bool ReadReplyInt64(const DictionaryValue& reply, const char16_t* key, int64_t* out) {
  if (reply.GetInteger64(key, out)) return true;
  std::u16string text;
  return reply.GetWideString(key, &text) && WideStringToInt64(text, out);
}

bool ReadAccountReply(const DictionaryValue& reply, AccountReply* account) {
  // The && chain stops at the first failing check, but fields read before it are already written:
  // a reply with a uid and no token leaves `uid` set.
  return ReadReplyInt64(reply, u"uid", &account->uid) && account->uid != 0 &&
         reply.GetString(u"oauth_token", &account->token) && !account->token.empty() &&
         IsHeaderSafeOAuthText(account->token) &&
         reply.GetString(u"oauth_token_secret", &account->secret) &&
         !account->secret.empty() && IsHeaderSafeOAuthText(account->secret) &&
         reply.GetWideString(u"qname", &account->queue_name) && !account->queue_name.empty();
}
