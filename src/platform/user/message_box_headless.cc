/*
 * Prints the caption and text as one UTF-8 line to standard error, null strings as empty, and
 * answers IDOK.
 */
#include "platform/user/message_box_headless.h"

#include <cstdio>
#include <string>

#include "platform/storage/file_name_mapping.h"

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  std::u16string line = std::u16string(caption ? caption : u"") + u": " + (text ? text : u"");
  std::string utf8;
  platform::Utf16ToUtf8(line.data(), line.size(), &utf8);
  fprintf(stderr, "%s\n", utf8.c_str());
  fflush(stderr);
  return IDOK;
}
