/*
 * Computes 128-bit MD5 digests. MD5Init sets the four chaining words and a zero bit count.
 * MD5Update collects bytes in the context's 64-byte block and runs HashBlock on each full block.
 * MD5Final sends the padding and the 8-byte bit count through MD5Update, then writes the state out
 * as bytes. The number of bytes waiting in block is never stored: it is always derived as
 * bit_count / 8 % 64. MD5Sum chains the three calls, and MD5DigestToBase16 renders a digest as
 * hex.
 */
#include "base/md5.h"

#include <cstring>

namespace base {

namespace {

// floor(|sin(i + 1)| * 2^32), the additive constant of step i.
const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left rotations, four per round.
const int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Callers pass only shift amounts from kShifts, which run from 4 to 23, so neither shift here
// reaches 32.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void HashBlock(uint32_t state[4], const uint8_t block[64]) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) {
    // Each word is read least significant byte first, so the result does not depend on the host's
    // byte order; bytes 01 02 03 04 give 0x04030201.
    words[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 |
               static_cast<uint32_t>(block[i * 4 + 3]) << 24;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  // Each of the 64 steps mixes one message word into the state. The round chooses both the boolean
  // function and the order in which the words are read; for example, step 17 in round 1 reads word
  // (5*17+1)%16 = 6.
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int index;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        index = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        index = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        index = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        index = (7 * i) % 16;
        break;
    }
    // The rotated sum becomes the new b, and the other three words each move one place along (a
    // takes d, d takes c, c takes b).
    const uint32_t next = b + RotateLeft(a + f + kSines[i] + words[index], kShifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the incoming state rather than replacing it, which chains each
  // block onto all the blocks before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->bit_count = 0;
}

void MD5Update(MD5Context* context, const void* data, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // This counts the bytes already buffered, taken from the count before it grows: after 70 bytes,
  // bit_count is 560 and used is 6.
  size_t used = static_cast<size_t>(context->bit_count / 8 % 64);
  context->bit_count += static_cast<uint64_t>(length) * 8;
  // A partly filled block is topped up first; if the new bytes cannot fill it, they all stay
  // buffered and nothing is hashed.
  if (used > 0) {
    const size_t take = length < 64 - used ? length : 64 - used;
    std::memcpy(context->block + used, bytes, take);
    bytes += take;
    length -= take;
    used += take;
    if (used < 64) return;
    HashBlock(context->state, context->block);
  }
  // Whole blocks are hashed straight from the caller's memory without copying, and at most 63
  // bytes are left to buffer. With used 6 and length 130: 58 bytes fill the block, 64 are hashed
  // directly, and 8 are kept.
  for (; length >= 64; bytes += 64, length -= 64) HashBlock(context->state, bytes);
  std::memcpy(context->block, bytes, length);
}

void MD5Final(MD5Digest* digest, MD5Context* context) {
  // The count is saved first because the MD5Update calls below grow it.
  const uint64_t bit_count = context->bit_count;
  const size_t used = static_cast<size_t>(bit_count / 8 % 64);
  // 0x80, zeros up to 56 bytes into a block, then the bit count.
  uint8_t padding[72] = {0x80};
  // The padding brings the total to 56 mod 64, leaving exactly 8 bytes for the count. Used 55
  // needs 1 byte (just 0x80), used 56 needs 64, and used 60 needs 60. The largest case, 64, fits
  // in padding.
  const size_t pad_length = used < 56 ? 56 - used : 120 - used;
  MD5Update(context, padding, pad_length);
  uint8_t count[8];
  // The count goes least significant byte first, and these 8 bytes complete the last block, so
  // MD5Update hashes it.
  for (int i = 0; i < 8; ++i) count[i] = static_cast<uint8_t>(bit_count >> (8 * i));
  MD5Update(context, count, sizeof(count));
  for (int i = 0; i < 16; ++i) {
    // Digest bytes 0 to 3 come from state[0], 4 to 7 from state[1], and so on, each word low byte
    // first.
    digest->a[i] = static_cast<uint8_t>(context->state[i / 4] >> (8 * (i % 4)));
  }
}

void MD5Sum(const void* data, size_t length, MD5Digest* digest) {
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, data, length);
  MD5Final(digest, &context);
}

std::string MD5DigestToBase16(const MD5Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    // The high nibble is written first, so the byte 0x3c becomes "3c".
    text[i * 2] = kHex[digest.a[i] >> 4];
    text[i * 2 + 1] = kHex[digest.a[i] & 0x0f];
  }
  return text;
}

}  // namespace base
