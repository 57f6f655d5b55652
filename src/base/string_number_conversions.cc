#include "base/string_number_conversions.h"

#include <limits>
#include <type_traits>

#include "base/dtoa.h"
#include "base/string_util.h"

namespace {

// The C locale's space set, for both widths: the wide C library test would
// depend on the locale.
template <typename CharT>
bool IsCSpace(CharT c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// Digits are written backwards from the end of a buffer sized for the type;
// the magnitude of a negative value is its unsigned negation, so the most
// negative value prints correctly.
template <typename StringT, typename IntT>
StringT IntToStringT(IntT value) {
  typedef std::make_unsigned_t<IntT> UnsignedT;
  typedef typename StringT::value_type CharT;
  const bool negative = value < 0;
  UnsignedT magnitude = static_cast<UnsignedT>(value);
  if (negative) magnitude = static_cast<UnsignedT>(0) - magnitude;
  CharT buffer[sizeof(IntT) == 4 ? 13 : 25];
  CharT* end = buffer + sizeof(buffer) / sizeof(buffer[0]);
  CharT* begin = end;
  do {
    *--begin = static_cast<CharT>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--begin = '-';
  return StringT(begin, end);
}

// Base-10 conversion as the C library's strtol does it: leading space, a
// sign, digits; clamps on overflow. Returns true when the whole text was a
// number in range and did not start with space.
template <typename CharT, typename IntT>
bool StringToIntT(const std::basic_string<CharT>& input, IntT* output) {
  typedef std::make_unsigned_t<IntT> UnsignedT;
  const size_t len = input.size();
  size_t i = 0;
  while (i < len && IsCSpace(input[i])) ++i;
  bool negative = false;
  if (i < len && (input[i] == '+' || input[i] == '-')) {
    negative = input[i] == '-';
    ++i;
  }
  const UnsignedT limit = negative ? static_cast<UnsignedT>(std::numeric_limits<IntT>::max()) + 1
                                   : static_cast<UnsignedT>(std::numeric_limits<IntT>::max());
  const size_t digits_start = i;
  UnsignedT magnitude = 0;
  bool out_of_range = false;
  for (; i < len && input[i] >= '0' && input[i] <= '9'; ++i) {
    UnsignedT digit = input[i] - '0';
    if (out_of_range) continue;
    if (magnitude > (limit - digit) / 10) {
      out_of_range = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  if (i == digits_start) {
    *output = 0;
    return false;
  }
  if (out_of_range) {
    *output = negative ? std::numeric_limits<IntT>::min() : std::numeric_limits<IntT>::max();
    return false;
  }
  *output = static_cast<IntT>(negative ? static_cast<UnsignedT>(0) - magnitude : magnitude);
  return i == len && !IsCSpace(input[0]);
}

}  // namespace

std::u16string IntToWString(int value) { return IntToStringT<std::u16string>(value); }

std::string Int64ToString(int64_t value) { return IntToStringT<std::string>(value); }

std::u16string Int64ToWString(int64_t value) { return IntToStringT<std::u16string>(value); }

std::string DoubleToString(double value) {
  char buffer[base::kShortestDoubleBufferSize];
  return base::FormatShortestDouble(value, buffer);
}

bool StringToInt(const std::string& input, int* output) { return StringToIntT(input, output); }

bool WideStringToInt(const std::u16string& input, int* output) {
  return StringToIntT(input, output);
}

bool WideStringToInt64(const std::u16string& input, int64_t* output) {
  return StringToIntT(input, output);
}

bool WideStringToDouble(const std::u16string& input, double* output) {
  // Keeping only the low 8 bits of each unit would read U+0135 as '5'.
  if (!IsStringASCII(input)) {
    *output = 0;
    return false;
  }
  const std::string ascii = WideToASCII(input);
  const char* end = nullptr;
  *output = base::ParseDecimalDouble(ascii.c_str(), &end);
  return !ascii.empty() && end == ascii.c_str() + ascii.size() && !IsCSpace(ascii[0]);
}

int StringToIntValue(const std::string& input) {
  int value;
  StringToInt(input, &value);
  return value;
}

int WideStringToIntValue(const std::u16string& input) {
  int value;
  WideStringToInt(input, &value);
  return value;
}

int64_t WideStringToInt64Value(const std::u16string& input) {
  int64_t value;
  WideStringToInt64(input, &value);
  return value;
}

double WideStringToDoubleValue(const std::u16string& input) {
  double value;
  WideStringToDouble(input, &value);
  return value;
}
