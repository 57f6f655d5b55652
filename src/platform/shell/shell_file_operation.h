// The shell's silent file operation, SHFileOperationW, for deleting and
// copying files and directory trees. Nothing is ever shown or asked: the
// operation proceeds as if every question were answered yes.
//
// Sources are a list of paths, each ended by a NUL, the list by a second
// NUL. The last component of a source may hold wildcards (file_find.h) when
// no entry has that exact name. FOF_FILESONLY leaves directories out of
// what a wildcard matches; a source named exactly is taken whatever it is.
//
// FO_DELETE removes each source; a directory goes with everything below it.
// Symbolic links are removed, never followed.
// FO_COPY copies into the one destination path: several sources, or a
// wildcard source, go into the destination directory (created with its
// parents when missing); a single named source is copied to the
// destination, or into it when the destination is an existing directory
// (a directory "d" copied to existing "e" becomes "e\d"). Existing files are
// replaced; directories merge. Links are copied as links.
//
// Returns 0 on success, else the platform error code of the first failure;
// ERROR_FILE_NOT_FOUND (2) when a source names or matches nothing.
#ifndef WUZO_PLATFORM_SHELL_FILE_OPERATION_H_
#define WUZO_PLATFORM_SHELL_FILE_OPERATION_H_

#include "platform/win_types.h"

#define FO_MOVE 0x0001u
#define FO_COPY 0x0002u
#define FO_DELETE 0x0003u
#define FO_RENAME 0x0004u

#define FOF_MULTIDESTFILES 0x0001u
#define FOF_SILENT 0x0004u
#define FOF_NOCONFIRMATION 0x0010u
#define FOF_ALLOWUNDO 0x0040u
#define FOF_FILESONLY 0x0080u
#define FOF_NOCONFIRMMKDIR 0x0200u

typedef WORD FILEOP_FLAGS;

struct SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;
  LPCWSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTW* LPSHFILEOPSTRUCTW;

// FO_DELETE and FO_COPY; other functions give ERROR_NOT_SUPPORTED.
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);

#endif  // WUZO_PLATFORM_SHELL_FILE_OPERATION_H_
