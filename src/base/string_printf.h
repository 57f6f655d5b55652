// printf-style formatting into new or existing narrow and wide strings.
//
//   std::string path = StringPrintf("contact/update/%I64d.json", id);
//   std::u16string sql = WideStringPrintf(u"SELECT * FROM %s WHERE id=%d", table, 7);
//
// The format conventions are the phone's (see base/printf_formatter.h): in a
// wide format "%s" is a wide string, in a narrow one "%s" is narrow and "%ls"
// wide; "%I64d" is 64-bit and "%ld" 32-bit. Arguments keep their types, so a
// value that does not fit its conversion is logged instead of misread.
//
// Formatting never reports an error: a malformed format, a mismatched
// argument or a text longer than kMaxFormattedLength units leaves the
// destination as it was (empty for the functions that return a new string).
// Stateless; safe on every thread.
#ifndef WUZO_BASE_STRING_PRINTF_H_
#define WUZO_BASE_STRING_PRINTF_H_

#include <cstddef>
#include <string>

#include "base/format_arg.h"
#include "base/printf_formatter.h"

// The cores the functions below call: append `format` applied to `args`.
void StringAppendV(std::string* dst, const char* format, FormatArgs args);
void WideStringAppendV(std::u16string* dst, const char16_t* format, FormatArgs args);

template <typename... Args>
std::string StringPrintf(const char* format, const Args&... args) {
  const FormatArg list[] = {MakeFormatArg(args)..., FormatArg()};
  std::string result;
  StringAppendV(&result, format, FormatArgs{list, sizeof...(Args)});
  return result;
}

template <typename... Args>
std::u16string WideStringPrintf(const char16_t* format, const Args&... args) {
  const FormatArg list[] = {MakeFormatArg(args)..., FormatArg()};
  std::u16string result;
  WideStringAppendV(&result, format, FormatArgs{list, sizeof...(Args)});
  return result;
}

// Clears `str`, fills it with the formatted text and returns it.
template <typename... Args>
const std::u16string& WideStringPrintfInto(std::u16string* str, const char16_t* format,
                                           const Args&... args) {
  const FormatArg list[] = {MakeFormatArg(args)..., FormatArg()};
  str->clear();
  WideStringAppendV(str, format, FormatArgs{list, sizeof...(Args)});
  return *str;
}

// Appends the formatted text to `dst`, keeping what it held.
template <typename... Args>
void StringAppendF(std::string* dst, const char* format, const Args&... args) {
  const FormatArg list[] = {MakeFormatArg(args)..., FormatArg()};
  StringAppendV(dst, format, FormatArgs{list, sizeof...(Args)});
}

#endif  // WUZO_BASE_STRING_PRINTF_H_
