// platform/storage/: files as handles, directories and searches, path mapping, copies and
// the file-backed registry.
//
// Files as handles on the handle table: open or create, read, write, seek,
// size, flush, truncate and file times, with the platform's names, constants
// and error codes. Paths are mapped as file_name_mapping.h describes.
//
// Sharing modes are enforced between the handles of this process: an open
// whose access the other opens do not share, or whose sharing does not admit
// their access, fails with ERROR_SHARING_VIOLATION. Linux has no such locks
// between processes, so opens in other processes are not checked.
//
// One handle may be used from several threads; like the platform, a seek and
// the following read or write are not atomic together. Handles are closed
// with CloseHandle.
#ifndef WUZO_PLATFORM_FILE_IO_H_
#define WUZO_PLATFORM_FILE_IO_H_

#include "platform/win_types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u

#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// Asynchronous I/O is not offered; every OVERLAPPED argument must be null.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// Opens or creates `file_name`. `desired_access` is a combination of
// GENERIC_READ and GENERIC_WRITE (0 opens for queries only). The
// disposition is one of CREATE_NEW .. TRUNCATE_EXISTING. A new file gets
// mode 0644. FILE_FLAG_SEQUENTIAL_SCAN advises the kernel of sequential
// reading; other attributes and flags are accepted and ignored.
// Returns INVALID_HANDLE_VALUE on failure (a directory cannot be opened:
// ERROR_ACCESS_DENIED). On success with OPEN_ALWAYS or CREATE_ALWAYS the
// last error is ERROR_ALREADY_EXISTS when the file existed, else 0.
HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                   LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                   DWORD flags_and_attributes, HANDLE template_file);

// Reads up to `to_read` bytes at the file pointer and advances it. Reading
// at the end of the file succeeds with 0 bytes.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, LPOVERLAPPED overlapped);

// Writes all `to_write` bytes at the file pointer and advances it.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written,
               LPOVERLAPPED overlapped);

// Moves the file pointer. With `distance_high` the distance is the 64-bit
// value high:low and the new position's high half is stored back. Returns
// the new position's low half, or INVALID_SET_FILE_POINTER with the last
// error set (a valid low half of 0xFFFFFFFF leaves the last error 0).
// A position before the start fails with ERROR_NEGATIVE_SEEK.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD move_method);

// The file's size: low half returned, high half in `size_high` when given.
// INVALID_FILE_SIZE with the last error set on failure.
DWORD GetFileSize(HANDLE file, LPDWORD size_high);

// Writes the file's data through to the disk.
BOOL FlushFileBuffers(HANDLE file);

// Cuts or extends the file to the current file pointer (needs GENERIC_WRITE).
BOOL SetEndOfFile(HANDLE file);

// File times in 100 ns units since 1601 (UTC). Linux keeps no settable
// creation time: GetFileTime reports the birth time where the file system
// records it, else the status-change time; SetFileTime ignores `creation`.
// SetFileTime needs GENERIC_WRITE; a null time is left unchanged.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME last_access, LPFILETIME last_write);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* last_access,
                 const FILETIME* last_write);

#endif  // WUZO_PLATFORM_FILE_IO_H_
