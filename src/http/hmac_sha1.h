// SHA-1 (FIPS 180-1) and HMAC-SHA1 (RFC 2104, block 64) for OAuth signing.
// Plain value types without shared state; safe on every thread.
#ifndef WUZO_HTTP_HMAC_SHA1_H_
#define WUZO_HTTP_HMAC_SHA1_H_

#include <cstddef>
#include <cstdint>
#include <string>

class Sha1Context {
 public:
  static const size_t kDigestSize = 20;
  static const size_t kBlockSize = 64;

  Sha1Context() { Init(); }

  void Init();
  void Update(const void* bytes, size_t length);
  // Completes the message and returns the digest, valid until the next Init.
  const uint8_t* Final();

  // One-shot digest of `length` bytes into `digest`.
  static void Digest(const void* bytes, size_t length, uint8_t digest[kDigestSize]);

 private:
  void Transform(const uint8_t block[kBlockSize]);

  uint64_t length_ = 0;
  uint8_t block_[kBlockSize];
  uint32_t state_[5];
  uint8_t digest_[kDigestSize];
};

class HmacContext {
 public:
  // Starts a MAC under `key`; a key longer than a block is hashed first.
  void SetKey(const void* key, size_t length);
  void Update(const void* bytes, size_t length) { sha1_.Update(bytes, length); }
  // The 20-byte MAC, valid until the context is used again.
  const uint8_t* Finish();

 private:
  Sha1Context sha1_;
  uint8_t pad_[Sha1Context::kBlockSize];
};

// Base64 of HMAC-SHA1(key, text).
std::string SignHmacSha1(const std::string& text, const std::string& key);

#endif  // WUZO_HTTP_HMAC_SHA1_H_
