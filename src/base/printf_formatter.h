// The formatter behind the printf family: printf-style format strings read
// under the phone's C library conventions, applied to a type-checked argument
// list (FormatArg) rather than to raw varargs.
//
// Conventions, the same for narrow and wide formats unless said otherwise:
//   %s, %c   the format's own width: narrow in a narrow format, wide in a
//            wide format; %S, %C the other width
//   %hs %hc  narrow; %ls %lc %ws %wc wide, in either format
//            Narrow text is UTF-8: a wide string in a narrow format is written
//            as UTF-8, a narrow one in a wide format is read as UTF-8. A string
//            precision counts units of the argument. A null string is "(null)".
//   %d %i %u %o %x %X   32-bit ("%ld" too: long is 32 bits); "%I64d", "%lld",
//            "%I64u", "%I64x" ... 64-bit; %hd 16-bit, %hhd 8-bit. Any integer
//            argument is accepted and taken at that width.
//   %f %F %e %E %g %G   a floating-point argument; locale-independent
//   %p       a pointer, as 16 upper-case hex digits
//   %%       a percent sign
// Flags "-+ #0", a width and a precision (digits or '*', taken from the
// arguments as integers) work as in C.
//
// An argument that does not fit its conversion, a missing argument, an
// unknown or unsupported conversion (%n is not supported) is logged at ERROR
// and makes the call fail. Surplus arguments are logged and ignored.
#ifndef WUZO_BASE_PRINTF_FORMATTER_H_
#define WUZO_BASE_PRINTF_FORMATTER_H_

#include <cstddef>

#include "base/format_arg.h"

// Texts of this many units or more are not produced (32 Mi).
const size_t kMaxFormattedLength = 33554432;

// Formats into `buffer`, which holds `size` units including the terminating
// NUL. Writes at most size - 1 units and a NUL (when size > 0). Returns the
// number of units the complete text needs without its NUL, or -1 on error
// (including a text longer than INT_MAX units, and a width, or a precision
// of a number, of kMaxFormattedLength or more, refused before any work).
// '#' works as in C, also with %g (trailing zeros kept).
int FormatPrintf(char* buffer, size_t size, const char* format, FormatArgs args);
int FormatPrintf(char16_t* buffer, size_t size, const char16_t* format, FormatArgs args);

#endif  // WUZO_BASE_PRINTF_FORMATTER_H_
