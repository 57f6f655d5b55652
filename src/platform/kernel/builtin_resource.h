// The program's built-in resources and the platform functions that find
// them: images (type "BINDATA"), string tables, dialog templates and the
// version block.
//
// On the phone these live in the executable image. Here they are one table,
// generated at build time from resources/ and linked into every program
// with this layer (builtin_resource_table.h). Only the program's own module
// has resources; a resource is named by its type and an integer id.
// The data is read-only and lives for the whole process, so every function
// here is safe to call from any thread.
#ifndef WUZO_PLATFORM_BUILTIN_RESOURCE_H_
#define WUZO_PLATFORM_BUILTIN_RESOURCE_H_

#include "platform/win_types.h"

// The window system's header defines these two identically (allowed).
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_VERSION MAKEINTRESOURCEW(16)

// Finds the resource `name` of `type` in `module` (null or the program's own
// module). Both are integer resources (MAKEINTRESOURCEW) or, for the type,
// a name compared without regard to ASCII case ("BINDATA"); names given as
// text are not used by the program and never match. Returns null with the
// last error ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND or
// ERROR_MOD_NOT_FOUND (another module).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);

// The size in bytes of a found resource; 0 for null.
DWORD SizeofResource(HMODULE module, HRSRC resource);

// The resource's data: the address of its bytes, valid for the life of the
// process (no separate locking or freeing step is needed). Null for null.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);

// The data pointer of a loaded resource (the handle itself).
LPVOID LockResource(HGLOBAL data);

// Loads string `id` from the string tables of `instance` (block id / 16 + 1,
// entry id % 16, each entry a counted UTF-16 string). With `buffer_max` > 0
// copies at most `buffer_max` - 1 units and a terminating NUL into `buffer`
// and returns the number of units copied. With `buffer_max` == 0 stores into
// `*reinterpret_cast<LPCWSTR*>(buffer)` a read-only pointer to the entry's
// (not terminated) text and returns its length. Returns 0 when there is no
// such string (last error ERROR_RESOURCE_NAME_NOT_FOUND) or it is empty.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int buffer_max);

#endif  // WUZO_PLATFORM_BUILTIN_RESOURCE_H_
