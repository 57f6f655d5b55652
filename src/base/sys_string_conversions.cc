#include "base/sys_string_conversions.h"

#include <climits>

#include "platform/windows.h"

namespace {

// One call for the length, one to fill; the lengths are explicit so that no
// terminator is involved.
std::string SysWideToMultiByte(const std::u16string& wide, UINT code_page) {
  if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX)) return std::string();
  const int wide_len = static_cast<int>(wide.size());
  int needed =
      WideCharToMultiByte(code_page, 0, wide.data(), wide_len, nullptr, 0, nullptr, nullptr);
  if (needed == 0) return std::string();
  std::string result(needed, '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), wide_len, &result[0], needed, nullptr, nullptr);
  return result;
}

std::u16string SysMultiByteToWide(std::string_view mb, UINT code_page) {
  if (mb.empty() || mb.size() > static_cast<size_t>(INT_MAX)) return std::u16string();
  const int mb_len = static_cast<int>(mb.size());
  int needed = MultiByteToWideChar(code_page, 0, mb.data(), mb_len, nullptr, 0);
  if (needed == 0) return std::u16string();
  std::u16string result(needed, u'\0');
  MultiByteToWideChar(code_page, 0, mb.data(), mb_len, &result[0], needed);
  return result;
}

}  // namespace

std::string SysWideToUTF8(const std::u16string& wide) { return SysWideToMultiByte(wide, CP_UTF8); }

std::u16string SysUTF8ToWide(std::string_view utf8) { return SysMultiByteToWide(utf8, CP_UTF8); }

std::string SysWideToNativeMB(const std::u16string& wide) {
  return SysWideToMultiByte(wide, CP_ACP);
}

std::u16string SysNativeMBToWide(std::string_view native_mb) {
  return SysMultiByteToWide(native_mb, CP_ACP);
}
