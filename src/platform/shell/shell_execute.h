// ShellExecuteExW: opening a document with the program the shell associates
// with it. The phone opens an install package (".cab") with its package
// installer; there is none here, so the stand-in checks that the file exists
// and records the request as one line "<verb> <path>" (verb "open" when none
// is given) in DeviceFolder("shell") + "/executed.txt", where tests and the
// user can see it. Nothing is run.
#ifndef WUZO_PLATFORM_SHELL_EXECUTE_H_
#define WUZO_PLATFORM_SHELL_EXECUTE_H_

#include "platform/win_types.h"

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
};

// TRUE when the request was recorded; FALSE with ERROR_FILE_NOT_FOUND when
// `info->lpFile` names no file, ERROR_INVALID_PARAMETER without one.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

#endif  // WUZO_PLATFORM_SHELL_EXECUTE_H_
