// Built-in data resources of a module ("BINDATA").
#ifndef WUZO_BASE_RESOURCE_UTIL_H_
#define WUZO_BASE_RESOURCE_UTIL_H_

#include <cstddef>

#include "platform/win_types.h"

namespace base {

// Finds "BINDATA" resource `resource_id` of `module`; on success `*data` is
// its bytes and `*length` their count. False for a null module or an id above
// 0xFFFF (not searched).
bool GetDataResourceFromModule(HMODULE module, int resource_id, void** data, size_t* length);

}  // namespace base

#endif  // WUZO_BASE_RESOURCE_UTIL_H_
