/*
 * Hashes with OpenSSL's one-shot EVP_Digest and writes the digest as lower-case hex; ReadSha256Hex
 * brings a given text to that same form, so Sha256Matches can compare plain strings.
 */
#include "shell/sha256_hex.h"

#include <openssl/evp.h>

namespace shell {

std::string Sha256Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr))
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    // High nibble first, so byte 0xA7 becomes "a7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

bool ReadSha256Hex(const std::string& text, std::string* digest) {
  if (text.size() != 64)
    return false;
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'F')
      c = static_cast<char>(c - 'A' + 'a');
    else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  digest->swap(lower);
  return true;
}

bool Sha256Matches(std::string_view data, const std::string& expected) {
  std::string digest;
  // Bad text fails before any hashing; an empty digest from a failed hash can never equal 64
  // digits.
  return ReadSha256Hex(expected, &digest) && Sha256Hex(data) == digest;
}

}  // namespace shell
