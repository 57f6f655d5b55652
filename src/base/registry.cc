/*
 * Wraps the platform registry calls for RegKey. Create and Open first close any held key, then
 * hold the new handle, or null on failure; writes go through the held key.
 */
#include "base/registry.h"

#include "platform/kernel/last_error.h"

RegKey::RegKey(HKEY rootkey, const WCHAR* subkey, REGSAM access) {
  if (!rootkey) return;
  // Any write-like access bit picks create, which also opens an existing key; the disposition is
  // discarded.
  if (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK)) {
    DWORD disposition;
    Create(rootkey, subkey, &disposition, access);
  } else {
    Open(rootkey, subkey, access);
  }
}

bool RegKey::Create(HKEY rootkey, const WCHAR* subkey, DWORD* disposition, REGSAM access) {
  Close();
  LONG result = RegCreateKeyExW(rootkey, subkey, 0, nullptr, 0, access, nullptr, &key_,
                                disposition);
  // Keeps key_ null on failure, whatever the call left in it.
  if (result != ERROR_SUCCESS) key_ = nullptr;
  return result == ERROR_SUCCESS;
}

bool RegKey::Open(HKEY rootkey, const WCHAR* subkey, REGSAM access) {
  Close();
  LONG result = RegOpenKeyExW(rootkey, subkey, 0, access, &key_);
  if (result != ERROR_SUCCESS) key_ = nullptr;
  return result == ERROR_SUCCESS;
}

bool RegKey::WriteValue(const WCHAR* name, const void* data, DWORD dsize, DWORD dtype) {
  if (!key_) return false;
  return RegSetValueExW(key_, name, 0, dtype, static_cast<const BYTE*>(data), dsize) ==
         ERROR_SUCCESS;
}

bool RegKey::WriteValueDW(const WCHAR* name, DWORD value) {
  // The DWORD's own bytes, sizeof(DWORD) of them, are written as REG_DWORD.
  return WriteValue(name, &value, sizeof(value), REG_DWORD);
}

void RegKey::Close() {
  if (key_) {
    RegCloseKey(key_);
    key_ = nullptr;
  }
}
