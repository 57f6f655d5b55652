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

void ShortestDecimalDigits(double value, std::string* digits, int* decimal_point, bool* negative) {
  *negative = std::signbit(value);
  if (std::isinf(value) || std::isnan(value)) {
    *digits = std::isinf(value) ? "Infinity" : "NaN";
    *decimal_point = 9999;
    return;
  }
  // Scientific form with no precision is the shortest round trip: d.ddde+XX.
  char buffer[kShortestDoubleBufferSize];
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                              std::chars_format::scientific);
  *result.ptr = '\0';
  digits->clear();
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits->push_back(*p);
  }
  *decimal_point = std::atoi(p + 1) + 1;
}

char* FormatShortestDouble(double value, char* buffer) {
  std::string digits;
  int point;
  bool negative;
  ShortestDecimalDigits(value, &digits, &point, &negative);
  char* out = buffer;
  if (negative) *out++ = '-';
  const int n = static_cast<int>(digits.size());
  if (point == 9999) {
    out = std::copy(digits.begin(), digits.end(), out);
  } else if (point > -4 && point <= n + 5) {
    if (point <= 0) {
      *out++ = '.';
      out = std::fill_n(out, -point, '0');
      out = std::copy(digits.begin(), digits.end(), out);
    } else if (point < n) {
      out = std::copy(digits.begin(), digits.begin() + point, out);
      *out++ = '.';
      out = std::copy(digits.begin() + point, digits.end(), out);
    } else {
      out = std::copy(digits.begin(), digits.end(), out);
      out = std::fill_n(out, point - n, '0');
    }
  } else {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      out = std::copy(digits.begin() + 1, digits.end(), out);
    }
    int exponent = point - 1;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    if (exponent < 0) exponent = -exponent;
    if (exponent < 10) *out++ = '0';
    out = std::to_chars(out, buffer + kShortestDoubleBufferSize - 1, exponent).ptr;
  }
  *out = '\0';
  return buffer;
}

}  // namespace base
