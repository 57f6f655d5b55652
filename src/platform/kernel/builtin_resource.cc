/*
 * Implements the resource functions over the generated table. FindResourceW scans the table
 * linearly for an entry whose type and integer id match, and returns the entry's address as the
 * HRSRC. SizeofResource and LoadResource read that entry back, and LockResource passes the data
 * pointer through. LoadStringW finds the string block with FindResourceW and walks its counted
 * entries.
 */
#include "platform/kernel/builtin_resource.h"

#include <cstring>

#include "platform/kernel/builtin_resource_table.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"

namespace {

using platform::BuiltinResource;

// Only 'a' to 'z' change; every other unit, including non-ASCII, is returned unchanged.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

bool TypeMatches(const BuiltinResource& entry, LPCWSTR type) {
  // An integer type matches only entries without a type name whose type_id equals its low word.
  if (IS_INTRESOURCE(type))
    return !entry.type_name && entry.type_id == LOWORD(reinterpret_cast<ULONG_PTR>(type));
  if (!entry.type_name)
    return false;
  const char16_t* a = entry.type_name;
  const char16_t* b = type;
  for (; *a && *b; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b))
      return false;
  }
  // Both strings must end together, so a prefix such as "BIN" does not match "BINDATA".
  return *a == *b;
}

// Null and the program's own handle both mean the program module.
bool IsProgramModule(HMODULE module) { return !module || module == GetModuleHandleW(nullptr); }

const BuiltinResource* FromHandle(HRSRC resource) {
  return reinterpret_cast<const BuiltinResource*>(resource);
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!IsProgramModule(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool type_found = false;
  // type_found records whether any entry has the type, so a miss can report a missing name rather
  // than a missing type. A name given as text never matches, so it ends with
  // ERROR_RESOURCE_NAME_NOT_FOUND when the type exists.
  for (size_t i = 0; i < platform::kBuiltinResourceCount; ++i) {
    const BuiltinResource& entry = platform::kBuiltinResources[i];
    if (!TypeMatches(entry, type))
      continue;
    type_found = true;
    if (IS_INTRESOURCE(name) && entry.id == LOWORD(reinterpret_cast<ULONG_PTR>(name))) {
      return reinterpret_cast<HRSRC>(const_cast<BuiltinResource*>(&entry));
    }
  }
  SetLastError(type_found ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return FromHandle(resource)->size;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<BYTE*>(FromHandle(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int buffer_max) {
  if (!buffer || buffer_max < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Id 15170 goes to block (15170 >> 4) + 1 = 949, entry 15170 & 15 = 2.
  HRSRC block = FindResourceW(instance, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
  if (!block)
    return 0;
  // A block holds 16 entries, each a 16-bit length followed by that many units.
  const BYTE* data = FromHandle(block)->data;
  const BYTE* end = data + FromHandle(block)->size;
  const char16_t* text = nullptr;
  WORD length = 0;
  // Walks entries 0 to id & 15, so after the loop text and length describe the wanted entry; the
  // size checks stop at a short block.
  for (UINT entry = 0; entry <= (id & 15); ++entry) {
    if (end - data < 2) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    std::memcpy(&length, data, 2);
    data += 2;
    if (static_cast<size_t>(end - data) < length * 2u) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    text = reinterpret_cast<const char16_t*>(data);
    data += length * 2u;
  }
  // An empty entry counts as absent.
  if (length == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (buffer_max == 0) {
    *reinterpret_cast<LPCWSTR*>(buffer) = text;
    return length;
  }
  // Leaves room for the NUL: a 5-unit string with buffer_max 3 copies 2 units, and buffer_max 1
  // copies none.
  int copied = length < buffer_max ? length : buffer_max - 1;
  std::memcpy(buffer, text, copied * sizeof(char16_t));
  buffer[copied] = 0;
  return copied;
}
