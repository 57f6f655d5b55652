// One UTF-8 sequence read strictly, as the converters' fast paths read text:
// only the shortest form of a Unicode scalar value (no surrogates, nothing
// past U+10FFFF) is well-formed. Ill-formed text is left to the callers'
// slower paths, each with its own replacement rule.
#ifndef WUZO_PLATFORM_KERNEL_CODE_PAGE_UTF8_H_
#define WUZO_PLATFORM_KERNEL_CODE_PAGE_UTF8_H_

#include <cstddef>

// Decodes the sequence that the non-ASCII byte at `s` leads, with `len`
// bytes available from `s` on, into `c`. Returns the sequence's length, or
// 0 when it is ill-formed or cut off (`c` then unchanged).
inline size_t DecodeUtf8Sequence(const unsigned char* s, size_t len, char32_t* c) {
  const unsigned char lead = s[0];
  size_t trails;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the first trail byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    trails = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trails = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;        // overlong
    else if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trails = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;        // overlong
    else if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (len <= trails || s[1] < low || s[1] > high) return 0;
  value = (value << 6) | (s[1] & 0x3F);
  for (size_t k = 2; k <= trails; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (s[k] & 0x3F);
  }
  *c = value;
  return trails + 1;
}

#endif  // WUZO_PLATFORM_KERNEL_CODE_PAGE_UTF8_H_
