// Exact conversions between decimal text and IEEE 754 doubles: reading is
// correctly rounded (nearest, ties to even), writing gives the shortest digits
// that read back as the same double. Nothing here depends on the locale, and
// every function is safe to call from any number of threads at once.
#ifndef WUZO_BASE_DTOA_H_
#define WUZO_BASE_DTOA_H_

#include <string>

namespace base {

// Reads a double from NUL-terminated `text`. Skips leading spaces and bytes
// 0x09-0x0D, takes an optional '+' or '-', then decimal digits with an
// optional point and an optional exponent ('e' or 'E', optional sign,
// digits), or the words "inf", "infinity" or "nan" (optionally followed by a
// parenthesised hexadecimal payload), letter case ignored. Hexadecimal numbers
// are not read. A value too large gives +-infinity and one too small +-0; no
// error is reported for either.
// When `end` is not null it receives the first character not used, or `text`
// itself when no number was found (the result is then 0).
double ParseDecimalDouble(const char* text, const char** end);

// The shortest digit string that reads back as exactly `value`, without
// trailing zeros. `decimal_point` receives the number of digits before the
// decimal point (zero or negative below 1) and `negative` the sign bit.
// Zero gives "0" with position 1; infinity gives "Infinity" and not-a-number
// "NaN", both with position 9999.
void ShortestDecimalDigits(double value, std::string* digits, int* decimal_point, bool* negative);

// The room FormatShortestDouble needs, terminator included.
constexpr int kShortestDoubleBufferSize = 32;

// Writes the text form of `value` into `buffer` (at least
// kShortestDoubleBufferSize bytes), NUL-terminated, and returns `buffer`.
// With digits d1..dn and decimal-point position p from ShortestDecimalDigits:
// fixed notation when -4 < p <= n + 5 (123.45, 100000, .0001 - no zero before
// the point), else d1.d2...dn followed by 'e', the exponent's sign and at
// least two exponent digits (1e+06, 1e-05, 1.5e+300). A set sign bit gives a
// leading '-' (-0, -Infinity).
char* FormatShortestDouble(double value, char* buffer);
// As FormatShortestDouble; returns the end of the text (its NUL). When
// `plain` is given it tells whether the text holds neither a point nor an
// exponent (100000, -0, Infinity).
char* FormatShortestDoubleEnd(double value, char* buffer, bool* plain = nullptr);

}  // namespace base

#endif  // WUZO_BASE_DTOA_H_
