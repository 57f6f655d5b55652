/*
 * Keeps the process's table from names to named kernel objects as weak references, so a name never
 * keeps its object alive. Every call expects the caller to hold the wait lock. A name whose object
 * has died is found as null, and a later add replaces it or a later remove drops it.
 */
#include "platform/kernel/object_names.h"

#include <map>

namespace platform {

namespace {

std::map<std::u16string, std::weak_ptr<KernelObject>>& Names() {
  // Allocated once and never freed, so the table stays usable even while statics are being
  // destroyed.
  static auto* names = new std::map<std::u16string, std::weak_ptr<KernelObject>>;
  return *names;
}

}  // namespace

std::shared_ptr<KernelObject> FindNamedObjectLocked(const std::u16string& name) {
  auto it = Names().find(name);
  return it == Names().end() ? nullptr : it->second.lock();
}

void AddNamedObjectLocked(const std::u16string& name, const std::shared_ptr<KernelObject>& object) {
  Names()[name] = object;
}

void RemoveNamedObjectLocked(const std::u16string& name, const KernelObject* object) {
  auto it = Names().find(name);
  if (it == Names().end()) return;
  std::shared_ptr<KernelObject> current = it->second.lock();
  // Erases only when the entry still names `object` or its object has died. Removing an old object
  // therefore never drops a newer object that was added under the same name.
  if (!current || current.get() == object) Names().erase(it);
}

}  // namespace platform
