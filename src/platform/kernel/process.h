// Processes: CreateProcessW over posix_spawn, and waitable process handles.
//
// The new program gets the command line as ONE argument, exactly as given
// (no shell, no splitting, quotes kept): argv is {program, command line}, or
// {program} when the command line is empty. That is the phone's model (a
// program receives its command line as one text), and it keeps spaces and
// quotes intact; a program that wants words splits the text itself.
//
// A process handle is signalled when the process ends. Its exit code is the
// program's exit status, 128 + the signal number when a signal ended it, or
// the code given to TerminateProcess.
#ifndef WUZO_PLATFORM_PROCESS_H_
#define WUZO_PLATFORM_PROCESS_H_

#include "platform/win_types.h"

struct STARTUPINFOW {
  DWORD cb;
  DWORD dwFlags;
  WORD wShowWindow;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Starts `application` (a platform path, see file_name_mapping.h; when it
// names no file and ends in ".exe", the name without ".exe" is tried) with
// `command_line` as its one argument. With no `application` the program is
// the command line's first word (in double quotes if it has spaces) and the
// rest, after the blanks that follow, is the argument. The environment is
// inherited; the other parameters are ignored. On success fills `info`:
// hProcess and hThread both name the process (close both), dwThreadId is the
// id of its main thread. FALSE with ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_INVALID_NAME or ERROR_INVALID_PARAMETER.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line,
                    LPSECURITY_ATTRIBUTES process_attributes,
                    LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                    DWORD creation_flags, LPVOID environment, LPCWSTR current_directory,
                    LPSTARTUPINFOW startup_info, LPPROCESS_INFORMATION info);

// Access to a process opened by id.
#define SYNCHRONIZE 0x00100000L

// A handle to the running process `process_id` (any process of this user,
// also one this process did not start), for waiting on its end: it is
// signalled when the process has ended. Only waits take it. Null with
// ERROR_INVALID_PARAMETER when no such process runs. The other parameters
// are ignored.
HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);

// STILL_ACTIVE (thread.h) while the process runs, then its exit code.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);

// Kills the process; its exit code becomes `exit_code`. FALSE with
// ERROR_ACCESS_DENIED when it has already ended.
BOOL TerminateProcess(HANDLE process, UINT exit_code);

#endif  // WUZO_PLATFORM_PROCESS_H_
