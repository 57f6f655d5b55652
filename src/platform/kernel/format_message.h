// The platform's texts for the error codes this layer sets, through
// FormatMessageW, and the local heap that returns them.
#ifndef WUZO_PLATFORM_FORMAT_MESSAGE_H_
#define WUZO_PLATFORM_FORMAT_MESSAGE_H_

#include <cstdarg>

#include "platform/win_types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u

#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Only FORMAT_MESSAGE_FROM_SYSTEM is served; inserts are never expanded.
// The text of `message_id` (ending in CR LF, like the platform's) goes into
// `buffer` of `size` units, or, with FORMAT_MESSAGE_ALLOCATE_BUFFER, into a
// LocalAlloc'ed buffer whose address is stored at `buffer` (free it with
// LocalFree). Returns the text's length without the NUL; 0 when there is no
// text for the code (ERROR_MR_MID_NOT_FOUND), the buffer is too small
// (ERROR_INSUFFICIENT_BUFFER) or the flags ask for another source
// (ERROR_INVALID_PARAMETER). `language_id` is ignored.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id,
                     LPWSTR buffer, DWORD size, va_list* arguments);

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Frees a LocalAlloc'ed block; null for success.
HLOCAL LocalFree(HLOCAL memory);

#endif  // WUZO_PLATFORM_FORMAT_MESSAGE_H_
