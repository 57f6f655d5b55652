#include "base/dtoa.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace base {

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when `text` starts with the lower-case ASCII `word`, ignoring case.
bool StartsWithWord(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return true;
}

// Reads "inf", "infinity" or "nan" with an optional "(hex digits)" payload
// at `s`. Returns the end of what was read, or null when neither word is
// there.
const char* ParseSpecialWord(const char* s, double* value) {
  if (StartsWithWord(s, "inf")) {
    *value = std::numeric_limits<double>::infinity();
    return s + (StartsWithWord(s, "infinity") ? 8 : 3);
  }
  if (!StartsWithWord(s, "nan")) return nullptr;
  s += 3;
  uint64_t bits = 0x7FF8000000000000ull;
  if (*s == '(') {
    const char* p = s + 1;
    uint64_t payload = 0;
    while (HexValue(*p) >= 0) payload = (payload << 4) | static_cast<uint64_t>(HexValue(*p++));
    if (p > s + 1 && *p == ')') {
      // The payload fills the mantissa below the quiet bit.
      bits |= payload & 0x0007FFFFFFFFFFFFull;
      s = p + 1;
    }
  }
  std::memcpy(value, &bits, sizeof(bits));
  return s;
}

}  // namespace

double ParseDecimalDouble(const char* text, const char** end) {
  const char* s = text;
  while (IsSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';

  double value = 0;
  const char* stop = ParseSpecialWord(s, &value);
  if (!stop) {
    // Find the extent of the number ourselves: from_chars knows no '+', and
    // its verdict on out-of-range text needs the decimal exponent below.
    const char* digits = s;
    const char* p = s;
    int64_t magnitude = 0;  // digits before the point, leading zeros dropped
    bool seen_nonzero = false;
    int digit_count = 0;
    for (; IsDigit(*p); ++p, ++digit_count) {
      seen_nonzero |= *p != '0';
      if (seen_nonzero) ++magnitude;
    }
    if (*p == '.') {
      for (++p; IsDigit(*p); ++p, ++digit_count) {
        if (!seen_nonzero && *p == '0') --magnitude;
        seen_nonzero |= *p != '0';
      }
    }
    if (digit_count == 0) {
      if (end) *end = text;
      return 0;
    }
    if (*p == 'e' || *p == 'E') {
      const char* q = p + 1;
      bool exponent_negative = false;
      if (*q == '+' || *q == '-') exponent_negative = *q++ == '-';
      if (IsDigit(*q)) {
        int64_t exponent = 0;
        for (; IsDigit(*q); ++q) {
          if (exponent < 100000000) exponent = exponent * 10 + (*q - '0');
        }
        magnitude += exponent_negative ? -exponent : exponent;
        p = q;
      }
    }
    stop = p;
    std::from_chars_result result = std::from_chars(digits, stop, value);
    if (result.ec == std::errc::result_out_of_range) {
      // The value is at least 10^(magnitude-1) and below 10^magnitude.
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  if (end) *end = stop;
  return negative ? -value : value;
}

namespace {

// The digits of positive `value` when it is the double of a decimal with
// at most 15 significant digits and at most 8 of them after the point, and
// their count; 0 otherwise. Two decimals of up to 15 digits never read as
// the same double, so that decimal is the shortest one that reads back.
// The test is exact: the quotient of two integers held exactly is
// correctly rounded.
int ShortDecimalDigits(double value, char* digits, int* decimal_point) {
  // Adding and taking away 2^52 rounds a smaller non-negative double to an
  // integer, without a call into the maths library.
  const double kRound = 4503599627370496.0;
  double scaled = value;
  int scale = 0;
  if (value >= 1e15)
    return 0;
  if (value != (value + kRound) - kRound) {
    if (value >= 1e7)
      return 0;
    scaled = (value * 1e8 + kRound) - kRound;
    if (scaled / 1e8 != value)
      return 0;
    scale = 8;
  }
  const int64_t mantissa = static_cast<int64_t>(scaled);
  if (mantissa == 0)
    return 0;
  int count = static_cast<int>(std::to_chars(digits, digits + 17, mantissa).ptr - digits);
  *decimal_point = count - scale;
  while (count > 1 && digits[count - 1] == '0') --count;
  return count;
}

// The shortest digits of finite, non-negative `value` into `digits` (room
// for 17) and their count, digits past them unspecified; `decimal_point` as ShortestDecimalDigits gives it.
int ShortestDigits(double value, char* digits, int* decimal_point) {
  if (const int count = ShortDecimalDigits(value, digits, decimal_point))
    return count;
  // Scientific form with no precision is the shortest round trip: d.ddde+XX.
  char buffer[kShortestDoubleBufferSize];
  const char* const end = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                        std::chars_format::scientific).ptr;
  const char* exponent_mark = static_cast<const char*>(memchr(buffer, 'e', end - buffer));
  digits[0] = buffer[0];
  int count = 1;
  if (buffer[1] == '.') {
    // At most 16 digits follow the point; a copy of fixed size is a few moves.
    memcpy(digits + 1, buffer + 2, 16);
    count += static_cast<int>(exponent_mark - buffer - 2);
  }
  int exponent = 0;
  for (const char* p = exponent_mark + 2; p < end; ++p)
    exponent = exponent * 10 + (*p - '0');
  *decimal_point = (exponent_mark[1] == '-' ? -exponent : exponent) + 1;
  return count;
}

}  // namespace

void ShortestDecimalDigits(double value, std::string* digits, int* decimal_point, bool* negative) {
  *negative = std::signbit(value);
  if (std::isinf(value) || std::isnan(value)) {
    *digits = std::isinf(value) ? "Infinity" : "NaN";
    *decimal_point = 9999;
    return;
  }
  char buffer[kShortestDoubleBufferSize];
  digits->assign(buffer, ShortestDigits(std::fabs(value), buffer, decimal_point));
}

char* FormatShortestDouble(double value, char* buffer) {
  FormatShortestDoubleEnd(value, buffer);
  return buffer;
}

char* FormatShortestDoubleEnd(double value, char* buffer, bool* plain) {
  bool no_point = false;
  if (!plain) plain = &no_point;
  *plain = true;
  if (std::isinf(value) || std::isnan(value)) {
    char* out = buffer;
    if (std::signbit(value)) *out++ = '-';
    const char* word = std::isinf(value) ? "Infinity" : "NaN";
    const size_t length = strlen(word);
    memcpy(out, word, length + 1);
    return out + length;
  }
  // Digits are copied in runs of a fixed size, which take a few moves rather
  // than a call; both buffers leave room for that.
  const int kRun = 17;
  char digits[48] = {};
  char text[64] = {};
  char* out = text;
  if (std::signbit(value)) *out++ = '-';
  int point;
  const int n = ShortestDigits(std::fabs(value), digits, &point);
  if (point > -4 && point <= n + 5) {
    *plain = point >= n;
    if (point <= 0) {
      *out++ = '.';
      memset(out, '0', 4);
      out += -point;
      memcpy(out, digits, kRun);
      out += n;
    } else if (point < n) {
      memcpy(out, digits, kRun);
      out += point;
      *out++ = '.';
      memcpy(out, digits + point, kRun);
      out += n - point;
    } else {
      memcpy(out, digits, kRun);
      out += n;
      memset(out, '0', 8);
      out += point - n;
    }
  } else {
    *plain = false;
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      memcpy(out, digits + 1, kRun);
      out += n - 1;
    }
    int exponent = point - 1;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    if (exponent < 10) *out++ = '0';
    out = std::to_chars(out, text + kShortestDoubleBufferSize - 1, exponent).ptr;
  }
  *out = '\0';
  memcpy(buffer, text, kShortestDoubleBufferSize);
  return buffer + (out - text);
}

}  // namespace base
