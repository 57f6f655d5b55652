/*
 * Implements SHA-1 by buffering input in block_ and compressing each full 64-byte block into five
 * state words, while length_ counts every byte taken. HmacContext runs the inner and the outer
 * hash in one Sha1Context. SetKey starts the inner hash and leaves the outer pad in pad_. Update
 * feeds the message, and Finish folds the inner digest into the outer hash. SignHmacSha1 chains
 * these calls and base64-encodes the MAC through liboauth.
 */
#include "http/hmac_sha1.h"

#include <oauth.h>

#include <cstdlib>
#include <cstring>

namespace {

uint32_t RotateLeft(uint32_t value, int bits) {
  // `bits` must be 1 to 31; the callers use 1, 5 and 30.
  return (value << bits) | (value >> (32 - bits));
}

}  // namespace

void Sha1Context::Init() {
  length_ = 0;
  state_[0] = 0x67452301;
  state_[1] = 0xEFCDAB89;
  state_[2] = 0x98BADCFE;
  state_[3] = 0x10325476;
  state_[4] = 0xC3D2E1F0;
}

void Sha1Context::Update(const void* bytes, size_t length) {
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    size_t used = length_ % kBlockSize;
    // Takes at most what fills the current block, so a block is compressed as soon as it is full.
    size_t take = kBlockSize - used < length ? kBlockSize - used : length;
    memcpy(block_ + used, in, take);
    length_ += take;
    in += take;
    length -= take;
    if (length_ % kBlockSize == 0) Transform(block_);
  }
}

const uint8_t* Sha1Context::Final() {
  // The bit count is taken before padding, because the padding's own Update calls grow length_.
  const uint64_t bits = length_ * 8;
  static const uint8_t kPadStart = 0x80;
  static const uint8_t kZero[kBlockSize] = {};
  Update(&kPadStart, 1);
  size_t used = length_ % kBlockSize;
  // Pads with zeros to 56 bytes into a block, leaving room for the 8-byte length. For a 55-byte
  // message, used is 56 after 0x80, so no zeros are added and the total is 64. For 56 bytes, used
  // is 57, so 63 zeros are added and the total is 128.
  Update(kZero, used <= 56 ? 56 - used : kBlockSize + 56 - used);
  uint8_t length_bytes[8];
  // The bit length is written big-endian, most significant byte first.
  for (int i = 0; i < 8; ++i) length_bytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Update(length_bytes, 8);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) digest_[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
  return digest_;
}

void Sha1Context::Digest(const void* bytes, size_t length, uint8_t digest[kDigestSize]) {
  Sha1Context context;
  context.Update(bytes, length);
  memcpy(digest, context.Final(), kDigestSize);
}

void Sha1Context::Transform(const uint8_t block[kBlockSize]) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = (static_cast<uint32_t>(block[4 * i]) << 24) | (static_cast<uint32_t>(block[4 * i + 1]) << 16) |
           (static_cast<uint32_t>(block[4 * i + 2]) << 8) | block[4 * i + 3];
  // Expands the 16 message words into 80 by the SHA-1 schedule.
  for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void HmacContext::SetKey(const void* key, size_t length) {
  memset(pad_, 0, sizeof(pad_));
  if (length > Sha1Context::kBlockSize) {
    // A key longer than a block is replaced by its 20-byte digest, and the rest of the pad stays
    // zero.
    Sha1Context::Digest(key, length, pad_);
  } else {
    memcpy(pad_, key, length);
  }
  // Yields the inner pad, which starts the inner hash right away.
  for (uint8_t& byte : pad_) byte ^= 0x36;
  sha1_.Init();
  sha1_.Update(pad_, sizeof(pad_));
  // 0x36 ^ 0x6A == 0x5C: the pad now holds the outer key.
  for (uint8_t& byte : pad_) byte ^= 0x6A;
}

const uint8_t* HmacContext::Finish() {
  uint8_t inner[Sha1Context::kDigestSize];
  // Copied out because the outer hash runs in the same context and its Final rewrites the digest
  // buffer.
  memcpy(inner, sha1_.Final(), sizeof(inner));
  sha1_.Init();
  sha1_.Update(pad_, sizeof(pad_));
  sha1_.Update(inner, sizeof(inner));
  // The pad is cleared, so another MAC needs a fresh SetKey.
  memset(pad_, 0, sizeof(pad_));
  return sha1_.Final();
}

std::string SignHmacSha1(const std::string& text, const std::string& key) {
  HmacContext hmac;
  hmac.SetKey(key.data(), key.size());
  hmac.Update(text.data(), text.size());
  const uint8_t* mac = hmac.Finish();
  // The 20-byte MAC becomes 28 base64 characters; a null result from liboauth gives an empty
  // string.
  char* encoded = oauth_encode_base64(static_cast<int>(Sha1Context::kDigestSize), mac);
  std::string result = encoded ? encoded : "";
  free(encoded);
  return result;
}
