// RegKey: holds one open registry key. Created or opened from a root key and
// a path; closed by Close and whenever Create or Open replaces it.
// Not thread-safe; copying is deleted.
#ifndef WUZO_BASE_REGISTRY_H_
#define WUZO_BASE_REGISTRY_H_

#include "platform/storage/registry.h"

class RegKey {
 public:
  RegKey() = default;
  // With a null root the holder stays empty. An access with any of
  // KEY_SET_VALUE, KEY_CREATE_SUB_KEY or KEY_CREATE_LINK creates the key
  // when missing; any other access only opens it.
  RegKey(HKEY rootkey, const WCHAR* subkey, REGSAM access);
  ~RegKey() { Close(); }

  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // On failure the holder is empty.
  bool Create(HKEY rootkey, const WCHAR* subkey, DWORD* disposition, REGSAM access);
  bool Open(HKEY rootkey, const WCHAR* subkey, REGSAM access);

  // False without a key.
  bool WriteValue(const WCHAR* name, const void* data, DWORD dsize, DWORD dtype);
  bool WriteValueDW(const WCHAR* name, DWORD value);

  void Close();

  bool Valid() const { return key_ != nullptr; }
  HKEY Handle() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

#endif  // WUZO_BASE_REGISTRY_H_
