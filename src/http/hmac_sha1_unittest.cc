/*
 * Checks HMAC-SHA1 against the RFC 2202 vectors, and SHA-1 against known digests of messages just
 * under, at and over one and two block lengths. It also checks keys just under, at and over the
 * block size, and the base64 form SignHmacSha1 returns. Every result is compared as lowercase hex.
 */
#include "http/hmac_sha1.h"

#include <string>

#include "gtest/gtest.h"

namespace {

// Writes each byte as two lowercase hex digits, high nibble first.
std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

// Both ends are inclusive, so Range(1, 25) gives the 25 bytes 0x01 to 0x19.
std::string Range(int first, int last) {
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// The 80-byte keys in the last two cases exercise SetKey's hash-the-key path, and the last case
// also feeds more than one block of data.
TEST(HmacSha1Test, Rfc2202Cases) {
  struct Case {
    std::string key;
    std::string data;
    const char* mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {Range(1, 25), std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Numbers the cases from 1, so a failure names its row.
    SCOPED_TRACE(++number);
    HmacContext hmac;
    hmac.SetKey(c.key.data(), c.key.size());
    hmac.Update(c.data.data(), c.data.size());
    EXPECT_EQ(c.mac, Hex(hmac.Finish(), Sha1Context::kDigestSize));
  }
}

// The one-million-byte message drives Update through many full blocks.
TEST(HmacSha1Test, Sha1OfMessagesAroundTheBlockEdges) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // The padding and length fit after 55 bytes; from 56 on they need a
      // block of their own.
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(57, 'a'), "f08f24908d682555111be7ff6f004e78283d989a"},
      {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
      {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
      {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"},
  };
  for (const Case& c : cases) {
    uint8_t digest[Sha1Context::kDigestSize];
    Sha1Context::Digest(c.message.data(), c.message.size(), digest);
    // A failure reports the message length, which is enough to tell the cases apart.
    EXPECT_EQ(c.digest, Hex(digest, sizeof(digest))) << c.message.size();
  }
}

// A key of up to one block is used as it is; only a longer one is hashed.
TEST(HmacSha1Test, KeysAroundTheBlockSize) {
  // The 64-byte key fills the pad exactly unhashed, while the 65-byte key is the first to be
  // hashed down to 20 bytes.
  const struct {
    size_t key_size;
    const char* mac;
  } cases[] = {
      {63, "0c383f8ad0b75de9f7f32843da0e21275ced5596"},
      {64, "6935641e615e8d56a5cb2692c92d1e7c8c459e18"},
      {65, "911a0953dee00a49cdc019efbd91f4000d017025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key_size);
    const std::string key(c.key_size, 'Z');
    const std::string data = "block-size key";
    HmacContext hmac;
    hmac.SetKey(key.data(), key.size());
    hmac.Update(data.data(), data.size());
    EXPECT_EQ(c.mac, Hex(hmac.Finish(), Sha1Context::kDigestSize));
  }
}

TEST(HmacSha1Test, SignatureIsBase64OfTheMac) {
  // Uses the first RFC 2202 case, so the expected text is the base64 of that MAC.
  EXPECT_EQ("thcxhlUFcmTii8C2+zeMjvFGvgA=", SignHmacSha1("Hi There", std::string(20, '\x0b')));
}

}  // namespace
