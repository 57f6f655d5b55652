// Base64 encoding with the alphabet and padding of RFC 4648, section 4.
// Stateless; safe on every thread.
#ifndef WUZO_BASE_BASE64_H_
#define WUZO_BASE_BASE64_H_

#include <string>

namespace base {

// Writes the Base64 text of the bytes of `input`, without line breaks, into
// `output` and returns true. `output` may be `input` itself.
bool Base64Encode(const std::string& input, std::string* output);

}  // namespace base

#endif  // WUZO_BASE_BASE64_H_
