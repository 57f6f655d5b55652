// The process's namespace of named kernel objects (events and mutexes share
// it, as on the platform). Names are case-sensitive.
#ifndef WUZO_PLATFORM_OBJECT_NAMES_H_
#define WUZO_PLATFORM_OBJECT_NAMES_H_

#include <memory>
#include <string>

#include "platform/kernel/kernel_object.h"

namespace platform {

// REQUIRES for each: the wait lock is held.
// The live object named `name`, or null.
std::shared_ptr<KernelObject> FindNamedObjectLocked(const std::u16string& name);
// Names `object`; a name taken by a live object is replaced.
void AddNamedObjectLocked(const std::u16string& name, const std::shared_ptr<KernelObject>& object);
// Forgets `name` if it still names `object`.
void RemoveNamedObjectLocked(const std::u16string& name, const KernelObject* object);

}  // namespace platform

#endif  // WUZO_PLATFORM_OBJECT_NAMES_H_
