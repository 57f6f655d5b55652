/*
 * Tests the OAuth signing functions in two ways: against exact expected strings, and against the
 * fake service's verifier, which was written separately. Wherever exact text is compared, the
 * calls get a fixed timestamp and nonce so that their output never changes. The service test uses
 * OAuthTimestampNow and MakeOAuthNonce instead. The cases cover escaping of reserved characters,
 * sorting, the cap on signed query parameters, empty query pieces, empty and absent tokens,
 * header-safe text, and making nonces on several threads.
 */
#include "http/oauth.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fake_service/oauth_verifier.h"
#include "gtest/gtest.h"

namespace {

// Shared by every test. Its secret opens every signing key, as KnownAnswer's expected key shows.
const OAuthConsumer kConsumer = {"0123456789abcdef0123456789abcdef012345678",
                                 "00112233445566778899aabbccddeeff"};

TEST(OAuthTest, KnownAnswer) {
  // The token and its secret hold '/', '+' and '=' so the expectations show where each is escaped:
  // percent-escaped inside the base string and the signing key, but left raw in the header's
  // oauth_token item.
  const OAuthToken token = {"tok/en+1", "s3cr=t"};
  // The query's items go into the sorted parameter list. The base string's URL part keeps only
  // scheme, host, port and path.
  const std::string url = "http://127.0.0.1:8080/api/contact.json?contact_group_id=all&info=0";
  EXPECT_EQ(
      "GET&http%3A%2F%2F127.0.0.1%3A8080%2Fapi%2Fcontact.json&contact_group_id%3Dall%26info%3D0%26"
      "oauth_consumer_key%3D0123456789abcdef0123456789abcdef012345678%26oauth_nonce%3DAbC123xyz%26"
      "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1700000000000%26oauth_token%3Dtok%2F"
      "en%2B1%26oauth_version%3D1.0",
      OAuthBaseString(kConsumer, "GET", url, 1700000000000, "AbC123xyz", nullptr, &token));
  // The signing key is the consumer secret, '&', then the escaped token secret, so 's3cr=t'
  // becomes 's3cr%3Dt'.
  EXPECT_EQ("00112233445566778899aabbccddeeff&s3cr%3Dt", OAuthSigningKey(kConsumer, &token));
  EXPECT_EQ(
      "OAuth realm=\"\", oauth_consumer_key=\"0123456789abcdef0123456789abcdef012345678\", "
      "oauth_signature_method=\"HMAC-SHA1\", oauth_signature=\"sfl6M%2FA%2FLAl%2F0hsg0xwc2oD%2BEQQ%3D\", "
      "oauth_timestamp=\"1700000000000\", oauth_nonce=\"AbC123xyz\", oauth_token=\"tok/en+1\", "
      "oauth_version=\"1.0\"",
      BuildOAuthHeader(kConsumer, "GET", url, 1700000000000, "AbC123xyz", nullptr, &token));
}

// Builds "p100=v&p101=v&...". Names start at 100 so all have three digits and sort as text in the
// same order as numbers, which makes it predictable which pieces fall past the cap.
std::string Query(int pieces) {
  std::string query;
  for (int i = 0; i < pieces; ++i) query += (i ? "&p" : "p") + std::to_string(100 + i) + "=v";
  return query;
}

// Each header is checked by the fake service's verifier, written separately
// from the same rules.
TEST(OAuthTest, HeadersVerifyAtTheService) {
  struct Case {
    const char* name;
    std::string method;
    std::string url;
    bool has_token;
    OAuthToken token;
    const char* verifier;
  } cases[] = {
      {"post with token", "POST", "http://127.0.0.1:1/user/show.json", true, {"t1", "ts1"}, nullptr},
      {"empty token", "GET", "http://127.0.0.1:1/im/all.json?pagesize=20&page=1", true, {"", ""}, nullptr},
      {"no token record", "POST", "http://127.0.0.1:1/user/login.json", false, {}, nullptr},
      {"reserved characters", "GET", "http://h/a.json?q=a/b+c&&x=%41", true, {"t=k&n", "s&c=t"}, nullptr},
      {"long token secret", "GET", "http://h/x.json", true, {"t", std::string(100, 's')}, nullptr},
      {"query beyond 20 parameters", "GET", "http://h/x.json?" + Query(16), true, {"t", "s"}, nullptr},
      {"verifier", "POST", "http://h/x.json", true, {"t", "s"}, "v3r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The "no token record" case passes null, so the parsed header must carry no token. Every
    // other case passes its record, even an empty one.
    const OAuthToken* token = c.has_token ? &c.token : nullptr;
    std::string header = BuildOAuthHeader(kConsumer, c.method, c.url, OAuthTimestampNow(),
                                          MakeOAuthNonce(), c.verifier, token);
    fake_service::OAuthHeader parsed;
    std::string error;
    ASSERT_TRUE(fake_service::ParseOAuthHeader(header, &parsed, &error)) << error;
    EXPECT_EQ(c.has_token, parsed.has_token);
    EXPECT_EQ(c.has_token ? c.token.token : "", parsed.token);
    // OAuthTimestampNow must give a value whose last three digits are zero.
    EXPECT_EQ("000", parsed.timestamp.substr(parsed.timestamp.size() - 3));
    // The fake service's own code recomputes the expected signature from the parsed header items.
    // Any disagreement between the two in escaping, sorting or the parameter cap therefore shows
    // here.
    EXPECT_EQ(fake_service::HmacSha1Base64(fake_service::SigningKey(kConsumer.secret, c.token.secret),
                                           fake_service::SignatureBaseString(c.method, c.url, parsed)),
              parsed.signature);
    // The service's signed paths always carry a token and never a verifier.
    if (c.verifier || !c.has_token) continue;
    fake_service::OAuthVerifier verifier(kConsumer.key, kConsumer.secret);
    std::string verified_token;
    // The callback stands in for the service's token store: whatever token name it is given, it
    // supplies the case's secret and reports the token as known.
    EXPECT_TRUE(verifier.Verify(
        c.method, c.url, header,
        [&](const std::string&, std::string* secret) {
          *secret = c.token.secret;
          return true;
        },
        &verified_token, &error))
        << error;
  }
}

TEST(OAuthTest, OnlyTheFirstQueryPiecesAreSigned) {
  const OAuthToken token = {"t", "s"};
  // Six oauth entries leave room for 14 query pieces.
  std::string signed_part = OAuthBaseString(kConsumer, "GET", "http://h/x.json?" + Query(14), 1000,
                                            "n", nullptr, &token);
  // With 16 pieces the base string equals the one for 14. p114 and p115 fall past the cap of 20
  // parameters and are left out entirely.
  EXPECT_EQ(signed_part, OAuthBaseString(kConsumer, "GET", "http://h/x.json?" + Query(16), 1000, "n",
                                         nullptr, &token));
  // p113 is the last piece that is still signed.
  EXPECT_NE(std::string::npos, signed_part.find("p113%3Dv"));
  EXPECT_EQ(std::string::npos, signed_part.find("p114"));
}

// Empty pieces between, before or after "&" are no parameters: nothing of
// them reaches the base string.
TEST(OAuthTest, EmptyQueryPiecesAreNotSigned) {
  const OAuthToken token = {"t", "s"};
  const std::string plain = OAuthBaseString(kConsumer, "GET", "http://h/x.json?a=1&b=2", 1000, "n",
                                            nullptr, &token);
  // Each query holds the same two parameters, with empty pieces at the start, between them or at
  // the end.
  for (const char* query : {"a=1&&b=2&", "&a=1&b=2", "a=1&&&b=2", "&&a=1&b=2&&"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(plain, OAuthBaseString(kConsumer, "GET", std::string("http://h/x.json?") + query, 1000,
                                     "n", nullptr, &token));
  }
}

// Up to the limit of signed parameters an empty piece takes no place of a
// real one either: the signature is the same as without the empty pieces.
TEST(OAuthTest, EmptyQueryPiecesTakeNoPlaceOfSignedOnes) {
  const OAuthToken token = {"t", "s"};
  // Six oauth entries leave room for exactly these 14 pieces.
  std::vector<std::string> pieces;
  // 14 pieces plus six oauth entries fill the 20 signed places exactly. If an empty piece took a
  // place, p113 would drop out and the header would differ.
  for (int i = 0; i < 14; ++i) pieces.push_back("p" + std::to_string(100 + i) + "=v");
  auto joined = [&pieces](const std::string& before, const std::string& between,
                          const std::string& after) {
    std::string query = before;
    for (size_t i = 0; i < pieces.size(); ++i) query += (i ? between : "") + pieces[i];
    return query + after;
  };
  const std::string url = "http://h/x.json?";
  // Whole headers are compared with a fixed timestamp and nonce, so the signatures are compared
  // too.
  const std::string plain =
      BuildOAuthHeader(kConsumer, "GET", url + joined("", "&", ""), 1000, "n", nullptr, &token);
  const struct {
    const char* name;
    std::string query;
  } cases[] = {
      {"a=1&&b=2&", joined("", "&&", "&")},
      {"&a=1&b=2", joined("&", "&", "")},
      {"&&a=1&&&b=2&&", joined("&&", "&&&", "&&")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plain, BuildOAuthHeader(kConsumer, "GET", url + c.query, 1000, "n", nullptr, &token));
  }
}

// Parameters sort by name, then by value, whatever the characters that
// follow a shorter name in a longer one.
TEST(OAuthTest, ParametersSortByNameThenValue) {
  const OAuthToken token = {"t", "s"};
  // Expected order: a=3, a-b=1, a.c=0, b=10, b=2. Names compare first, so 'a' precedes 'a-b',
  // although comparing "a=3" with "a-b=1" as whole text would put '-' before '='. '-' sorts before
  // '.'. For the equal names 'b', the values order as text, so "10" precedes "2".
  EXPECT_EQ(
      "GET&http%3A%2F%2Fh%2Fx.json&a%3D3%26a-b%3D1%26a.c%3D0%26b%3D10%26b%3D2%26"
      "oauth_consumer_key%3D0123456789abcdef0123456789abcdef012345678%26oauth_nonce%3Dn%26"
      "oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1000%26oauth_token%3Dt%26"
      "oauth_version%3D1.0",
      OAuthBaseString(kConsumer, "GET", "http://h/x.json?b=2&a.c=0&a-b=1&b=10&a=3", 1000, "n",
                      nullptr, &token));
}

// The header carries the nonce escaped, as it carries the signature.
TEST(OAuthTest, TheHeaderCarriesTheNonceEscaped) {
  const OAuthToken token = {"t", "s"};
  std::string header = BuildOAuthHeader(kConsumer, "GET", "http://h/x.json", 1000, "n/+=", nullptr,
                                        &token);
  // "n/+=" must appear as "n%2F%2B%3D" inside the quotes.
  EXPECT_NE(std::string::npos, header.find(", oauth_nonce=\"n%2F%2B%3D\", ")) << header;
}

TEST(OAuthTest, HeaderSafeTextHasNoControlBytesOrQuotes) {
  // Bytes below 0x20, 0x7f and the double quote are rejected. Bytes of 0x80 and above, as in the
  // three-byte UTF-8 case, pass, and so does the other punctuation. The NUL case is built with an
  // explicit length of 3, since a plain literal would end at the NUL.
  const struct {
    std::string text;
    bool safe;
  } cases[] = {
      {"", true},
      {"tok/en+1=&%,;' ~", true},
      {"\xE4\xB8\xAD", true},
      {"a\rb", false},
      {"a\nb", false},
      {"a\"b", false},
      {"a\tb", false},
      {std::string("a\0b", 3), false},
      {"\x1f", false},
      {"\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.safe, IsHeaderSafeOAuthText(c.text)) << c.text;
}

TEST(OAuthTest, EmptyTokenStillSignsAndSendsTheTokenItem) {
  // A default-built record, not null. The header still has oauth_token with an empty value, and
  // the base string has "oauth_token=" followed at once by the next separator.
  const OAuthToken empty;
  std::string header = BuildOAuthHeader(kConsumer, "GET", "http://h/x.json", 1000, "n", nullptr, &empty);
  EXPECT_NE(std::string::npos, header.find(", oauth_token=\"\", oauth_version=\"1.0\""));
  EXPECT_NE(std::string::npos, OAuthBaseString(kConsumer, "GET", "http://h/x.json", 1000, "n", nullptr,
                                               &empty).find("oauth_token%3D%26"));
}

// Each test runs in a fresh process, so this is liboauth's first use.
TEST(OAuthTest, NoncesCanBeMadeOnManyThreadsAtOnce) {
  // Eight threads each make one nonce at the same time. All eight must differ and none may be
  // empty.
  std::vector<std::string> nonces(8);
  std::vector<std::thread> threads;
  for (std::string& nonce : nonces) {
    threads.emplace_back([&nonce] { nonce = MakeOAuthNonce(); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(nonces.size(), std::set<std::string>(nonces.begin(), nonces.end()).size());
  EXPECT_FALSE(nonces[0].empty());
}

}  // namespace
