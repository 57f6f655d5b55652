/*
 * Looks up a module's "BINDATA" resource by its 16-bit id and returns its loaded bytes and size.
 */
#include "base/resource_util.h"

#include "base/logging.h"
#include "platform/kernel/builtin_resource.h"

namespace base {

bool GetDataResourceFromModule(HMODULE module, int resource_id, void** data, size_t* length) {
  if (!module) return false;
  // An integer resource id holds only 16 bits; a larger value would truncate into another id, so
  // it is refused.
  if (static_cast<unsigned>(resource_id) & ~0xFFFFu) {
    NOTREACHED();
    return false;
  }
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(resource_id), u"BINDATA");
  if (!info) return false;
  DWORD size = SizeofResource(module, info);
  HGLOBAL loaded = LoadResource(module, info);
  if (!size || !loaded) return false;
  // The loaded handle is the data's address on this platform.
  *data = loaded;
  *length = size;
  return true;
}

}  // namespace base
