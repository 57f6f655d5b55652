#include "base/sys_string_conversions.h"

#include <climits>

#include "platform/windows.h"

namespace {

template <typename String>
void CutTo(int written, String* result) {
  result->resize(written);
  if (result->capacity() > 2 * result->size() + 32) result->shrink_to_fit();
}

// One call: the output is sized for the longest result the input can give
// (3 bytes per UTF-16 unit, 1 unit per byte) and cut to what was written,
// giving back the room when most of it went unused. The lengths are explicit
// so that no terminator is involved.
std::string SysWideToMultiByte(std::u16string_view wide, UINT code_page) {
  if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX / 3)) return std::string();
  const int wide_len = static_cast<int>(wide.size());
  std::string result(wide.size() * 3, '\0');
  int written = WideCharToMultiByte(code_page, 0, wide.data(), wide_len, &result[0],
                                    static_cast<int>(result.size()), nullptr, nullptr);
  CutTo(written, &result);
  return result;
}

std::u16string SysMultiByteToWide(std::string_view mb, UINT code_page) {
  if (mb.empty() || mb.size() > static_cast<size_t>(INT_MAX)) return std::u16string();
  const int mb_len = static_cast<int>(mb.size());
  std::u16string result(mb.size(), u'\0');
  int written = MultiByteToWideChar(code_page, 0, mb.data(), mb_len, &result[0], mb_len);
  CutTo(written, &result);
  return result;
}

}  // namespace

std::string SysWideToUTF8(std::u16string_view wide) { return SysWideToMultiByte(wide, CP_UTF8); }

std::u16string SysUTF8ToWide(std::string_view utf8) { return SysMultiByteToWide(utf8, CP_UTF8); }

std::string SysWideToNativeMB(std::u16string_view wide) {
  return SysWideToMultiByte(wide, CP_ACP);
}

std::u16string SysNativeMBToWide(std::string_view native_mb) {
  return SysMultiByteToWide(native_mb, CP_ACP);
}
