// Test helpers that put text on the clipboard and read it back, as a user's
// other programs would.
#ifndef WUZO_PLATFORM_CLIPBOARD_TEST_UTIL_H_
#define WUZO_PLATFORM_CLIPBOARD_TEST_UTIL_H_

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "platform/windows.h"

namespace platform {

inline void PutOnClipboard(const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
  std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

// The clipboard's text, or "<closed>" when it cannot be opened.
inline std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return u"<closed>";
  if (auto* block = static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT))) text = block;
  CloseClipboard();
  return text;
}

}  // namespace platform

#endif  // WUZO_PLATFORM_CLIPBOARD_TEST_UTIL_H_
