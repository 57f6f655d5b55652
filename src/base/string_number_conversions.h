// Decimal text for integers and reals, and strict parsing of decimal text.
//
// The parsers accept the whole text or nothing: an optional '+' or '-', then
// base-10 digits, with no surrounding space (for reals, the decimal form of
// base/dtoa.h; hexadecimal text is never a number). Each writes its
// out-parameter in every case: the clamped value on overflow, else the value
// of the longest valid prefix, 0 when there is none. The *Value forms return
// that value and drop the verdict. Stateless; safe on every thread.
#ifndef WUZO_BASE_STRING_NUMBER_CONVERSIONS_H_
#define WUZO_BASE_STRING_NUMBER_CONVERSIONS_H_

#include <cstdint>
#include <string>

// Decimal, '-' before negative values, nothing else.
std::u16string IntToWString(int value);
std::string Int64ToString(int64_t value);
std::u16string Int64ToWString(int64_t value);

// The shortest text that reads back as `value` (.1, 1e+06, 100000).
std::string DoubleToString(double value);

// True when all of `input` is a number in range. Out of range gives false
// and the nearest limit.
bool StringToInt(const std::string& input, int* output);
bool WideStringToInt(const std::u16string& input, int* output);
bool WideStringToInt64(const std::u16string& input, int64_t* output);

// True when all of `input` is a real. A value beyond the range of a double
// reads as infinity and one too small as zero, and both count as numbers.
// Text holding any non-ASCII unit is not a number (false, 0).
bool WideStringToDouble(const std::u16string& input, double* output);

int StringToIntValue(const std::string& input);
int WideStringToIntValue(const std::u16string& input);
int64_t WideStringToInt64Value(const std::u16string& input);
double WideStringToDoubleValue(const std::u16string& input);

#endif  // WUZO_BASE_STRING_NUMBER_CONVERSIONS_H_
