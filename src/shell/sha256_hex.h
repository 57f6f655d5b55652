// SHA-256 digests as the update's offers and package manifests write them:
// 64 lower-case hexadecimal digits. Safe on any thread.
#ifndef WUZO_SHELL_SHA256_HEX_H_
#define WUZO_SHELL_SHA256_HEX_H_

#include <string>
#include <string_view>

namespace shell {

// The digest of `data`; empty only when the digest cannot be computed.
std::string Sha256Hex(std::string_view data);

// True when `text` is 64 hexadecimal digits (either case); stores them in
// lower case in `digest`.
bool ReadSha256Hex(const std::string& text, std::string* digest);

// True when `expected` (hexadecimal, either case) is the digest of `data`.
bool Sha256Matches(std::string_view data, const std::string& expected);

}  // namespace shell

#endif  // WUZO_SHELL_SHA256_HEX_H_
