/*
 * Tests the verifier's pieces against fixed answers: HMAC-SHA1 against the RFC 2202 digests, then
 * one known-answer vector traced from base string through signing key, signature and header to a
 * passing Verify. Later tests build a good header with MakeAuthorizationHeader from VectorHeader
 * and the secrets here. They then change one thing in the method, URL or header text and check
 * Verify's exact error, the strict header shape, an empty token, the twenty-parameter cap and
 * single escaping of query values.
 */
#include "fake_service/oauth_verifier.h"

#include <string>

#include "gtest/gtest.h"

namespace fake_service {
namespace {

const char kVerifierKey[] = "0123456789abcdef0123456789abcdef012345678";
const char kVerifierSecret[] = "00112233445566778899aabbccddeeff";
const char kUrl[] = "http://127.0.0.1:8080/api/contact.json?contact_group_id=all&info=0";

// Lower-case hex of each byte, high nibble first, so a byte 0xb6 gives "b6"; taking the bytes as
// unsigned char keeps bytes above 0x7f from going negative before the shift.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The timestamp ends in 000 because the service wants whole seconds times 1000. The token holds
// '/' and '+' so that it is escaped in the base string but stands raw in the header. There is no
// verifier, so the header has no oauth_verifier item.
OAuthHeader VectorHeader() {
  OAuthHeader header;
  header.consumer_key = kVerifierKey;
  header.signature_method = "HMAC-SHA1";
  header.timestamp = "1700000000000";
  header.nonce = "AbC123xyz";
  header.has_token = true;
  header.token = "tok/en+1";
  header.version = "1.0";
  return header;
}

// Knows only the unescaped token; the "escaped token" case below relies on the escaped form being
// unknown here.
bool VectorLookup(const std::string& token, std::string* secret) {
  if (token != "tok/en+1") return false;
  *secret = "s3cr=t";
  return true;
}

TEST(OAuthVerifierTest, HmacSha1MatchesRfc2202) {
  struct Case {
    std::string key;
    std::string data;
    const char* digest;
  };
  std::string key4;
  // The key is the bytes 1 through 25 in order.
  for (char c = 1; c <= 25; ++c) key4 += c;
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?",
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {key4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation",
       "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      // Keys longer than the 64-byte block are hashed first.
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size "
       "Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const Case& c : cases) {
    // Streaming the data names the failing case.
    EXPECT_EQ(c.digest, Hex(HmacSha1(c.key, c.data))) << c.data;
  }
}

TEST(OAuthVerifierTest, KnownAnswerVector) {
  OAuthHeader header = VectorHeader();
  // The URL without its query is escaped as one piece. The query pieces and oauth items follow in
  // name order, joined with raw '=' and '&', and that joined text is escaped once. So "tok/en+1"
  // shows as tok%2Fen%2B1, and each '=' shows as %3D.
  EXPECT_EQ(
      "GET&http%3A%2F%2F127.0.0.1%3A8080%2Fapi%2Fcontact.json&contact_group_id%"
      "3Dall%26info%3D0%26oauth_consumer_key%"
      "3D0123456789abcdef0123456789abcdef012345678%26oauth_nonce%3DAbC123xyz%"
      "26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000000%"
      "26oauth_token%3Dtok%2Fen%2B1%26oauth_version%3D1.0",
      SignatureBaseString("GET", kUrl, header));
  // The hex consumer secret is all unreserved characters and stays as it is; the '=' of the token
  // secret becomes %3D.
  EXPECT_EQ("00112233445566778899aabbccddeeff&s3cr%3Dt",
            SigningKey(kVerifierSecret, "s3cr=t"));
  EXPECT_EQ("sfl6M/A/LAl/0hsg0xwc2oD+EQQ=",
            HmacSha1Base64(SigningKey(kVerifierSecret, "s3cr=t"),
                           SignatureBaseString("GET", kUrl, header)));
  // In the header the signature is percent-escaped ('/' to %2F, '+' to %2B, '=' to %3D) while the
  // token stands raw.
  const std::string expected_header =
      "OAuth realm=\"\", "
      "oauth_consumer_key=\"0123456789abcdef0123456789abcdef012345678\", "
      "oauth_signature_method=\"HMAC-SHA1\", "
      "oauth_signature=\"sfl6M%2FA%2FLAl%2F0hsg0xwc2oD%2BEQQ%3D\", "
      "oauth_timestamp=\"1700000000000\", oauth_nonce=\"AbC123xyz\", "
      "oauth_token=\"tok/en+1\", oauth_version=\"1.0\"";
  EXPECT_EQ(expected_header, MakeAuthorizationHeader("GET", kUrl, header,
                                                     kVerifierSecret, "s3cr=t"));

  OAuthVerifier verifier(kVerifierKey, kVerifierSecret);
  std::string token, error;
  // Round trip: Verify accepts exactly what MakeAuthorizationHeader writes and hands back the
  // token unescaped.
  EXPECT_TRUE(verifier.Verify("GET", kUrl, expected_header, VectorLookup,
                              &token, &error))
      << error;
  EXPECT_EQ("tok/en+1", token);
}

TEST(OAuthVerifierTest, RefusesWhatWasNotSigned) {
  const std::string good = MakeAuthorizationHeader(
      "GET", kUrl, VectorHeader(), kVerifierSecret, "s3cr=t");
  // Replaces the first occurrence only; `from` must be in `good`, since a failed find gives npos
  // and replace then throws out_of_range.
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string value = good;
    value.replace(value.find(from), from.size(), to);
    return value;
  };
  struct Case {
    const char* what;
    std::string method;
    std::string url;
    std::string header;
    const char* error;
  };
  const std::string kOtherQuery =
      "http://127.0.0.1:8080/api/contact.json?contact_group_id=all&info=1";
  // URL and method cases keep the good header, so only the signature check can catch them. Header
  // cases each trip an earlier check, and the error text shows which one ran. "1700000001" lacks
  // the trailing 000, the key case changes its last digit, and the raw Base64 signature still
  // holds '/', '+' and '='.
  const Case cases[] = {
      {"query value", "GET", kOtherQuery, good, "signature does not verify"},
      {"path", "GET", "http://127.0.0.1:8080/api/contacts.json?contact_group_id=all&info=0",
       good, "signature does not verify"},
      {"port", "GET", "http://127.0.0.1:8081/api/contact.json?contact_group_id=all&info=0",
       good, "signature does not verify"},
      {"method", "POST", kUrl, good, "signature does not verify"},
      {"signature", "GET", kUrl, replaced("sfl6M", "sfl6N"),
       "signature does not verify"},
      {"timestamp", "GET", kUrl, replaced("1700000000000", "1700000001000"),
       "signature does not verify"},
      {"seconds timestamp", "GET", kUrl, replaced("1700000000000", "1700000001"),
       "oauth_timestamp is not whole seconds in milliseconds"},
      {"consumer key", "GET", kUrl, replaced("012345678\"", "012345679\""),
       "unknown consumer key"},
      {"escaped token", "GET", kUrl, replaced("tok/en+1", "tok%2Fen%2B1"),
       "unknown oauth_token"},
      {"unescaped signature", "GET", kUrl,
       replaced("sfl6M%2FA%2FLAl%2F0hsg0xwc2oD%2BEQQ%3D",
                "sfl6M/A/LAl/0hsg0xwc2oD+EQQ="),
       "oauth_signature is not percent-escaped"},
      {"no realm", "GET", kUrl, replaced("OAuth realm=\"\", ", "OAuth "),
       "header does not start with 'OAuth realm=\"\", '"},
      {"version", "GET", kUrl, replaced("oauth_version=\"1.0\"", "oauth_version=\"1.1\""),
       "oauth_version is not 1.0"},
      {"method name", "GET", kUrl, replaced("\"HMAC-SHA1\"", "\"PLAINTEXT\""),
       "signature method is not HMAC-SHA1"},
  };
  OAuthVerifier verifier(kVerifierKey, kVerifierSecret);
  for (const Case& c : cases) {
    std::string token, error;
    EXPECT_FALSE(verifier.Verify(c.method, c.url, c.header, VectorLookup,
                                 &token, &error))
        << c.what;
    // The error must match word for word, so these texts are tied to the messages Verify writes.
    EXPECT_EQ(c.error, error) << c.what;
  }
}

TEST(OAuthVerifierTest, ParsesOnlyTheClientsShape) {
  OAuthHeader header = VectorHeader();
  // Adds the optional oauth_verifier item, which sits between oauth_token and oauth_version in the
  // client's shape.
  header.has_verifier = true;
  header.verifier = "v1";
  std::string value =
      MakeAuthorizationHeader("GET", kUrl, header, kVerifierSecret, "s3cr=t");
  OAuthHeader parsed;
  std::string error;
  ASSERT_TRUE(ParseOAuthHeader(value, &parsed, &error)) << error;
  EXPECT_TRUE(parsed.has_verifier);
  EXPECT_EQ("v1", parsed.verifier);
  EXPECT_EQ("tok/en+1", parsed.token);
  EXPECT_EQ("sfl6M/A/LAl/0hsg0xwc2oD+EQQ=",
            HmacSha1Base64(SigningKey(kVerifierSecret, "s3cr=t"),
                           SignatureBaseString("GET", kUrl, VectorHeader())));

  // These are rejected: an empty value, a realm with nothing after it, consumer key and method
  // swapped, the token after the version, and a comma with no space after it.
  const char* const bad[] = {
      "",
      "OAuth realm=\"\"",
      // Items out of order.
      "OAuth realm=\"\", oauth_signature_method=\"HMAC-SHA1\", "
      "oauth_consumer_key=\"k\", oauth_signature=\"s\", "
      "oauth_timestamp=\"1000\", oauth_nonce=\"n\", oauth_version=\"1.0\"",
      // The version is not last.
      "OAuth realm=\"\", oauth_consumer_key=\"k\", "
      "oauth_signature_method=\"HMAC-SHA1\", oauth_signature=\"s\", "
      "oauth_timestamp=\"1000\", oauth_nonce=\"n\", oauth_version=\"1.0\", "
      "oauth_token=\"t\"",
      // Separator without the space.
      "OAuth realm=\"\", oauth_consumer_key=\"k\",oauth_signature_method="
      "\"HMAC-SHA1\", oauth_signature=\"s\", oauth_timestamp=\"1000\", "
      "oauth_nonce=\"n\", oauth_version=\"1.0\"",
  };
  for (const char* value : bad) {
    // `parsed` and `error` are reused from case to case; only the return value is checked.
    EXPECT_FALSE(ParseOAuthHeader(value, &parsed, &error)) << value;
  }
}

// With has_token still true, an empty token still takes part: it shows as "oauth_token=" in the
// base string and as an empty item in the header. With an empty token secret the signing key ends
// in '&'.
TEST(OAuthVerifierTest, EmptyTokenIsStillSigned) {
  OAuthHeader header = VectorHeader();
  header.token.clear();
  std::string base = SignatureBaseString("GET", kUrl, header);
  EXPECT_NE(std::string::npos, base.find("%26oauth_token%3D%26oauth_version"))
      << base;
  std::string value =
      MakeAuthorizationHeader("GET", kUrl, header, kVerifierSecret, "");
  EXPECT_NE(std::string::npos, value.find("oauth_token=\"\", ")) << value;
  // Accepts only the empty token, whose secret is empty.
  auto empty_known = [](const std::string& token, std::string* secret) {
    secret->clear();
    return token.empty();
  };
  OAuthVerifier verifier(kVerifierKey, kVerifierSecret);
  std::string token, error;
  EXPECT_TRUE(verifier.Verify("GET", kUrl, value, empty_known, &token, &error))
      << error;
}

TEST(OAuthVerifierTest, OnlyTwentyParametersAreSigned) {
  // Six oauth entries leave room for fourteen query pieces; empty pieces
  // take no room.
  std::string query;
  // Builds pb=1 through pq=16 ('a' + i), with an extra empty piece "&&" before pd=3. That makes 16
  // pieces plus six oauth items, or 22. The cap of 20 keeps pb through po=14 and leaves out pp=15
  // and pq=16.
  for (int i = 1; i <= 16; ++i) {
    query += (i == 3 ? "&&" : "&") + std::string("p") + (char)('a' + i) + "=" +
             std::to_string(i);
  }
  // substr(1) drops the leading '&' of the first piece.
  const std::string url = "http://127.0.0.1:8080/api/x.json?" + query.substr(1);
  std::string base = SignatureBaseString("GET", url, VectorHeader());
  EXPECT_NE(std::string::npos, base.find("po%3D14")) << base;
  EXPECT_EQ(std::string::npos, base.find("pp%3D15")) << base;
  EXPECT_EQ(std::string::npos, base.find("pq%3D16")) << base;

  std::string value = MakeAuthorizationHeader("GET", url, VectorHeader(),
                                              kVerifierSecret, "s3cr=t");
  OAuthVerifier verifier(kVerifierKey, kVerifierSecret);
  std::string token, error;
  // "pq=16" is five characters. Changing an unsigned piece still verifies, while changing po,
  // which was signed, does not.
  std::string unsigned_changed = url;
  unsigned_changed.replace(unsigned_changed.find("pq=16"), 5, "pq=99");
  EXPECT_TRUE(verifier.Verify("GET", unsigned_changed, value, VectorLookup,
                              &token, &error))
      << error;
  std::string signed_changed = url;
  signed_changed.replace(signed_changed.find("po=14"), 5, "po=99");
  EXPECT_FALSE(verifier.Verify("GET", signed_changed, value, VectorLookup,
                               &token, &error));
}

TEST(OAuthVerifierTest, ReservedCharactersInValuesAreEscapedOnce) {
  // Query pieces enter the joined text as they are, not decoded, and are
  // escaped once with it.
  const std::string url = "http://h/x.json?q=a%2Fb&r=c d";
  // "%2F" enters as it is, so its '%' becomes %25 and gives %252F; the space becomes %20.
  std::string base = SignatureBaseString("GET", url, VectorHeader());
  EXPECT_NE(std::string::npos, base.find("%26q%3Da%252Fb%26r%3Dc%20d")) << base;
}

}  // namespace
}  // namespace fake_service
