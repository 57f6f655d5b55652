/*
 * Checks MD5Sum, through its hex form, against fixed digests, including inputs of 55, 56 and 64
 * bytes on either side of the room left for the length. It also checks that feeding BigInput to
 * MD5Update in pieces of several lengths gives the same digest. BigInput builds 1027 bytes: every
 * byte value four times, then three letters.
 */
#include "base/md5.h"

#include <algorithm>
#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

std::string Hex(const std::string& input) {
  MD5Digest digest;
  MD5Sum(input.data(), input.size(), &digest);
  return MD5DigestToBase16(digest);
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string BigInput() {
  std::string input;
  for (int round = 0; round < 4; ++round) {
    for (int byte = 0; byte < 256; ++byte) input.push_back(static_cast<char>(byte));
  }
  return input + "xyz";
}

TEST(MD5Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case kCases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {Repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
      // 55 bytes still leave room for the length; 56 do not; 64 fill a block.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {BigInput(), "e2301d76c2219cb28dfe5f06cb60d53d"},
  };
  // The failure message gives the input's length rather than its content, since BigInput holds
  // unprintable bytes.
  for (const Case& c : kCases) EXPECT_EQ(c.hex, Hex(c.input)) << c.input.size() << " bytes";
}

TEST(MD5Test, PiecesOfAnyLengthGiveTheSameDigest) {
  const std::string input = BigInput();
  // Pieces shorter than, equal to and longer than a 64-byte block exercise topping up a partial
  // block, hashing whole blocks from the caller's memory, and both at once. The last piece is
  // shorter whenever the length does not divide 1027.
  const size_t kPieceLengths[] = {1, 3, 63, 64, 65, 100};
  for (size_t piece : kPieceLengths) {
    MD5Context context;
    MD5Init(&context);
    for (size_t at = 0; at < input.size(); at += piece) {
      MD5Update(&context, input.data() + at, std::min(piece, input.size() - at));
    }
    MD5Digest digest;
    MD5Final(&digest, &context);
    EXPECT_EQ("e2301d76c2219cb28dfe5f06cb60d53d", MD5DigestToBase16(digest)) << piece;
  }
}

}  // namespace
}  // namespace base
