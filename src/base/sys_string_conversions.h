// Text conversions through the platform's code-page converters: UTF-8 (code
// page 65001) and the ANSI code page (CP_ACP, GBK on this phone).
//
// Unlike the program's own converters (base/utf_string_conversions.h), these
// behave as the platform does with invalid input, and give an empty string
// when the platform reports a failure. An empty input gives an empty output
// without calling the platform. Stateless; safe on every thread.
#ifndef WUZO_BASE_SYS_STRING_CONVERSIONS_H_
#define WUZO_BASE_SYS_STRING_CONVERSIONS_H_

#include <string>
#include <string_view>

std::string SysWideToUTF8(std::u16string_view wide);
std::u16string SysUTF8ToWide(std::string_view utf8);

std::string SysWideToNativeMB(std::u16string_view wide);
std::u16string SysNativeMBToWide(std::string_view native_mb);

#endif  // WUZO_BASE_SYS_STRING_CONVERSIONS_H_
