/*
 * Encodes bytes as standard padded Base64. Each 3-byte group maps to 4 alphabet characters, and a
 * 1- or 2-byte tail is completed with "==" or "=".
 */
#include "base/base64.h"

namespace base {

bool Base64Encode(const std::string& input, std::string* output) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t n = input.size();
  std::string text;
  // (n+2)/3*4 is the exact padded length; for example, 4 bytes give (4+2)/3*4 = 8 characters.
  text.reserve((n + 2) / 3 * 4);
  // Unsigned bytes keep the shifts free of sign extension for values from 0x80 up.
  const unsigned char* in = reinterpret_cast<const unsigned char*>(input.data());
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    text.push_back(kAlphabet[in[i] >> 2]);
    text.push_back(kAlphabet[((in[i] & 0x03) << 4) | (in[i + 1] >> 4)]);
    text.push_back(kAlphabet[((in[i + 1] & 0x0f) << 2) | (in[i + 2] >> 6)]);
    text.push_back(kAlphabet[in[i + 2] & 0x3f]);
  }
  if (n - i == 1) {
    text.push_back(kAlphabet[in[i] >> 2]);
    text.push_back(kAlphabet[(in[i] & 0x03) << 4]);
    text.append("==");
  } else if (n - i == 2) {
    text.push_back(kAlphabet[in[i] >> 2]);
    text.push_back(kAlphabet[((in[i] & 0x03) << 4) | (in[i + 1] >> 4)]);
    text.push_back(kAlphabet[(in[i + 1] & 0x0f) << 2]);
    text.push_back('=');
  }
  // The text is built in a local and swapped in at the end, which is why `output` may alias
  // `input`.
  output->swap(text);
  return true;
}

}  // namespace base
