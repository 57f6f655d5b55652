// MD5 message digests as RFC 1321 defines them, in one call (MD5Sum) or fed
// in pieces (MD5Init, MD5Update, MD5Final). No shared state: safe on every
// thread as long as each MD5Context is used by one thread at a time.
#ifndef WUZO_BASE_MD5_H_
#define WUZO_BASE_MD5_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

// A digest: the four chaining words, each least significant byte first.
struct MD5Digest {
  uint8_t a[16];
};

// The running state of one digest.
struct MD5Context {
  uint32_t state[4];
  uint64_t bit_count;
  uint8_t block[64];
};

// Starts a digest in `context`.
void MD5Init(MD5Context* context);

// Hashes `length` more bytes. Pieces may have any length.
void MD5Update(MD5Context* context, const void* data, size_t length);

// Pads, hashes the last block and writes the digest. `context` must be
// started again before further use.
void MD5Final(MD5Digest* digest, MD5Context* context);

// The digest of `length` bytes at `data`.
void MD5Sum(const void* data, size_t length, MD5Digest* digest);

// The digest as 32 lower-case hexadecimal characters, high nibble first.
std::string MD5DigestToBase16(const MD5Digest& digest);

}  // namespace base

#endif  // WUZO_BASE_MD5_H_
