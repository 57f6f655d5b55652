// The registry: keys and typed values kept in one file of the program folder
// (device/registry.txt), so each phone has its own and its processes share it.
// Every call works under an exclusive lock on device/registry.lock; a change
// replaces the file whole (written, synced, renamed over it), so a process
// killed while writing loses at most its own unfinished change.
#ifndef WUZO_PLATFORM_REGISTRY_H_
#define WUZO_PLATFORM_REGISTRY_H_

#include <string>

#include "platform/win_types.h"

typedef DWORD REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

// Key paths use '\' between names and compare without regard to ASCII case.
// Results are platform error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_INVALID_HANDLE, ERROR_MORE_DATA, ...).
LONG RegCreateKeyExW(HKEY root, LPCWSTR sub_key, DWORD reserved, LPWSTR class_name,
                     DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                     HKEY* result, LPDWORD disposition);
LONG RegOpenKeyExW(HKEY root, LPCWSTR sub_key, DWORD options, REGSAM access, HKEY* result);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// With `data` null only the type and size are reported; a buffer too small
// gives ERROR_MORE_DATA and the size needed.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
LONG RegCloseKey(HKEY key);

namespace platform {

// Keeps the store in `folder` (which must exist) instead of the program
// folder's device/ folder, so a test sees only its own keys; empty goes back.
void SetRegistryFolderForTesting(const std::string& folder);

// Called in the writing thread after a value was set to other data (or a
// new one was made) or was deleted through this process, with the key's
// full path ("HKEY_LOCAL_MACHINE\System\State\Phone") and the value's
// name, outside the store's lock. Null: none. The registry's change
// notifications (platform/shell/registry_notify.h) set it.
typedef void (*RegistryChangeHook)(const std::u16string& key_path,
                                   const std::u16string& value_name);
void SetRegistryChangeHook(RegistryChangeHook hook);

}  // namespace platform

#endif  // WUZO_PLATFORM_REGISTRY_H_
