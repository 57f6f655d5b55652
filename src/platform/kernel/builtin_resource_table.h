// The table of built-in resources that the resource functions search. It is
// generated at build time from resources/ (images rendered from their SVG
// sources, string tables, dialog templates, the version block) and linked
// into every program that uses this layer.
#ifndef WUZO_PLATFORM_BUILTIN_RESOURCE_TABLE_H_
#define WUZO_PLATFORM_BUILTIN_RESOURCE_TABLE_H_

#include <cstddef>

#include "platform/win_types.h"

namespace platform {

struct BuiltinResource {
  const char16_t* type_name;  // for a type named by text ("BINDATA"), else null
  WORD type_id;               // for a numbered type (RT_STRING...), else 0
  WORD id;
  const BYTE* data;  // 4-byte aligned
  DWORD size;
};

// Entries are unique per (type, id).
extern const BuiltinResource kBuiltinResources[];
extern const size_t kBuiltinResourceCount;

}  // namespace platform

#endif  // WUZO_PLATFORM_BUILTIN_RESOURCE_TABLE_H_
