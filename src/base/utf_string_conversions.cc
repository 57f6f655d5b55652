/*
 * Converts between UTF-16 and UTF-8 one code point at a time and checks UTF-8 strictly. The UTF-8
 * reader takes each lead byte and lets DecodeUTF8Sequence consume the trail bytes it claims,
 * writing one U+FFFD for any truncated, overlong, surrogate, out-of-range or five- and six-byte
 * sequence. IsStringUTF8 decodes nothing and checks byte ranges instead.
 */
#include "base/utf_string_conversions.h"

namespace {

const char32_t kReplacement = 0xFFFD;

// Trail bytes claimed by each lead byte; 0xF8-0xFD claim 4 or 5 so that the
// whole illegal sequence turns into one replacement character.
int TrailCount(unsigned char lead) {
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  if (lead < 0xFE) return 5;
  return 0;
}

// Smallest code point each trail count may encode; below it is overlong.
const int32_t kMinimumByTrailCount[4] = {0x0, 0x80, 0x800, 0x10000};

bool IsTrail(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

bool IsValidCodePoint(int32_t c) {
  return (c >= 0 && c < 0xD800) || (c >= 0xE000 && c <= 0x10FFFF);
}

void AppendUTF8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // For U+00E9: 0xE9 >> 6 is 3, giving C3, and 0xE9 & 0x3F is 0x29, giving A9.
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUTF16(char32_t c, std::u16string* out) {
  if (c <= 0xFFFF) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    // 0xD7C0 is 0xD800 less 0x10000 >> 10, folding in the subtraction of 0x10000; U+1F600 gives
    // D83D DE00.
    out->push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

bool IsLeadSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool WideBufferToUTF8(const char16_t* src, size_t src_len, std::string* output) {
  output->clear();
  if (src_len == 0) return true;
  // A unit takes at most three bytes and a pair of units four, so the larger guess never needs to
  // grow.
  output->reserve(src[0] < 0x80 ? src_len : src_len * 3);
  bool valid = true;
  for (size_t i = 0; i < src_len; ++i) {
    char16_t unit = src[i];
    char32_t c = unit;
    if (IsLeadSurrogate(unit) && i + 1 < src_len && IsTrailSurrogate(src[i + 1])) {
      c = (unit - 0xD800) * 0x400 + (src[i + 1] - 0xDC00) + 0x10000;
      ++i;
    } else if (IsLeadSurrogate(unit) || IsTrailSurrogate(unit)) {
      c = kReplacement;
      valid = false;
    }
    AppendUTF8(c, output);
  }
  return valid;
}

std::string WideToUTF8(const std::u16string& wide) {
  std::string result;
  WideBufferToUTF8(wide.data(), wide.size(), &result);
  return result;
}

int32_t DecodeUTF8Sequence(const char* src, size_t src_len, size_t* pos, unsigned char lead) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(src);
  const size_t start = *pos;
  const int trails = TrailCount(lead);
  // E4 B8 at the end skips the B8 and gives one replacement.
  if (start + trails > src_len) {
    while (*pos < src_len && IsTrail(bytes[*pos])) ++*pos;
    return -1;
  }
  int32_t value = lead & ((1 << (6 - trails)) - 1);
  bool legal = trails <= 3;
  for (int i = 0; legal && i < trails; ++i) {
    unsigned char c = bytes[start + i];
    if (!IsTrail(c)) {
      legal = false;
      break;
    }
    value = (value << 6) | (c & 0x3F);
    // After the first trail of a four-byte form the value holds the top nine bits; F4 90 gives 4
    // << 6 | 0x10 = 0x110, meaning U+110000 or above.
    if (trails == 3 && i == 0 && value >= 0x110) legal = false;
  }
  // Testing `legal` first keeps the table indexed only by trail counts up to 3; C0 80 decodes to
  // 0, below 0x80, so it is overlong.
  if (legal && value >= kMinimumByTrailCount[trails] && !(value >= 0xD800 && value <= 0xDFFF)) {
    *pos = start + trails;
    return value;
  }
  // One replacement stands for the lead and the trail bytes it claimed; a
  // byte that is not a trail byte is read again on its own.
  *pos = start;
  // E4 41 leaves `*pos` on the 41; E4 B8 41 moves it past B8 only.
  for (int i = 0; i < trails && IsTrail(bytes[*pos]); ++i) ++*pos;
  return -1;
}

std::u16string UTF8ToWide(std::string_view utf8) {
  std::u16string result;
  if (utf8.empty()) return result;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  result.reserve(bytes[0] < 0x80 ? utf8.size() : utf8.size() / 2);
  size_t pos = 0;
  while (pos < utf8.size()) {
    // Lone trail bytes, 0xFE and 0xFF leave c at -1 and become one replacement each, consuming
    // only themselves.
    unsigned char lead = bytes[pos++];
    if (lead < 0x80) {
      result.push_back(lead);
      continue;
    }
    int32_t c = -1;
    if (lead >= 0xC0 && lead <= 0xFD) c = DecodeUTF8Sequence(utf8.data(), utf8.size(), &pos, lead);
    AppendUTF16(IsValidCodePoint(c) ? static_cast<char32_t>(c) : kReplacement, &result);
  }
  return result;
}

std::u16string UTF8ToUTF16(const std::string& utf8) { return UTF8ToWide(utf8); }

bool IsStringUTF8(std::string_view str) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(str.data());
  const size_t len = str.size();
  size_t i = 0;
  while (i < len) {
    unsigned char lead = s[i++];
    if (lead < 0x80) continue;
    int trails;
    // 0xC0 and 0xC1 could only start overlong forms; leads from 0xF5 would exceed U+10FFFF.
    if (lead < 0xC2) return false;
    if (lead < 0xE0) {
      trails = 1;
    } else if (lead < 0xF0) {
      trails = 2;
    } else if (lead < 0xF5) {
      trails = 3;
    } else {
      return false;
    }
    if (i + trails > len) return false;
    for (int k = 0; k < trails; ++k) {
      if (!IsTrail(s[i + k])) return false;
    }
    unsigned char first = s[i];
    // E0 below A0 is overlong, ED from A0 a surrogate, F0 below 90 overlong, F4 from 90 above
    // U+10FFFF.
    if (lead == 0xE0 && first < 0xA0) return false;
    if (lead == 0xED && first >= 0xA0) return false;
    if (lead == 0xF0 && first < 0x90) return false;
    if (lead == 0xF4 && first >= 0x90) return false;
    // U+xFFFE and U+xFFFF of every plane.
    if (lead == 0xEF && first == 0xBF && s[i + 1] >= 0xBE) return false;
    // The first trail's low four bits and the next two trails hold a plane's top sixteen bits; F0
    // 9F BF BE is U+1FFFE.
    if (trails == 3 && (first & 0x0F) == 0x0F && s[i + 1] == 0xBF && s[i + 2] >= 0xBE) return false;
    i += trails;
  }
  return true;
}
