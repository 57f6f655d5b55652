#include "http/hmac_sha1.h"

#include <string>

#include "gtest/gtest.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

std::string Range(int first, int last) {
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += static_cast<char>(i);
  return bytes;
}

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
    SCOPED_TRACE(++number);
    HmacContext hmac;
    hmac.SetKey(c.key.data(), c.key.size());
    hmac.Update(c.data.data(), c.data.size());
    EXPECT_EQ(c.mac, Hex(hmac.Finish(), Sha1Context::kDigestSize));
  }
}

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
  };
  for (const Case& c : cases) {
    uint8_t digest[Sha1Context::kDigestSize];
    Sha1Context::Digest(c.message.data(), c.message.size(), digest);
    EXPECT_EQ(c.digest, Hex(digest, sizeof(digest))) << c.message.size();
  }
}

TEST(HmacSha1Test, SignatureIsBase64OfTheMac) {
  EXPECT_EQ("thcxhlUFcmTii8C2+zeMjvFGvgA=", SignHmacSha1("Hi There", std::string(20, '\x0b')));
}

}  // namespace
