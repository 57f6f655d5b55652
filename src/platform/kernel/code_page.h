// The platform's code-page converters between multi-byte text and UTF-16.
//
// Code pages: CP_UTF8 (65001), and CP_ACP (0), which is GBK, code page 936,
// as on a zh-CN phone; 936 may also be named directly. Only flags 0 are
// supported. Invalid input is not an error: an invalid multi-byte sequence
// becomes U+FFFD, a lone surrogate becomes U+FFFD in UTF-8, and a character
// code page 936 cannot hold becomes the default character ('?').
//
// Call convention: a source length of -1 means NUL-terminated (the NUL is
// converted too); a destination size of 0 asks for the needed length only.
// Failure returns 0 and sets the last error: ERROR_INVALID_PARAMETER,
// ERROR_INVALID_FLAGS or ERROR_INSUFFICIENT_BUFFER. Safe on any thread.
#ifndef WUZO_PLATFORM_CODE_PAGE_H_
#define WUZO_PLATFORM_CODE_PAGE_H_

#include "platform/win_types.h"

#define CP_ACP 0
#define CP_UTF8 65001

// Multi-byte text to UTF-16. Returns the number of units written (or needed).
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_len,
                        LPWSTR wide, int wide_len);

// UTF-16 to multi-byte text. Returns the number of bytes written (or needed).
// `default_char`, when given, replaces what code page 936 cannot hold (one
// character of one or two bytes), and `used_default_char` learns whether that
// happened; both must be null for CP_UTF8.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_len, LPSTR multi_byte,
                        int multi_byte_len, LPCSTR default_char, BOOL* used_default_char);

#endif  // WUZO_PLATFORM_CODE_PAGE_H_
