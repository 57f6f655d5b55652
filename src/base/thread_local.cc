/*
 * Wraps the platform's thread-local calls. A failed allocation or set stops the process, a failed
 * free is reported as unreachable, and a get passes straight through.
 */
#include "base/thread_local.h"

#include "base/logging.h"
#include "platform/kernel/tls.h"

namespace base {

void ThreadLocalPlatform::AllocateSlot(SlotType& slot) {
  slot = TlsAlloc();
  CHECK(slot != TLS_OUT_OF_INDEXES);
}

void ThreadLocalPlatform::FreeSlot(SlotType slot) {
  if (!TlsFree(slot)) {
    NOTREACHED() << "Failed to deallocate tls slot with TlsFree().";
  }
}

void* ThreadLocalPlatform::GetValueFromSlot(SlotType slot) { return TlsGetValue(slot); }

void ThreadLocalPlatform::SetValueInSlot(SlotType slot, void* value) {
  if (!TlsSetValue(slot, value)) {
    LOG(FATAL) << "Failed to TlsSetValue().";
  }
}

}  // namespace base
