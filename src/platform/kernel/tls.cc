/*
 * Thread-local slots built on pthread keys. A slot number is the key cast to DWORD, and each call
 * maps the pthread result onto the platform's last error.
 */
#include "platform/kernel/tls.h"

#include <pthread.h>

#include "platform/kernel/last_error.h"

// Slots are pthread keys; a key is never TLS_OUT_OF_INDEXES in practice, and
// one that were is given back.
DWORD TlsAlloc() {
  pthread_key_t key;
  // No destructor is given, so a thread's value is dropped at thread exit and at TlsFree without
  // any code being run for it.
  if (pthread_key_create(&key, nullptr) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  if (static_cast<DWORD>(key) == TLS_OUT_OF_INDEXES) {
    pthread_key_delete(key);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  return static_cast<DWORD>(key);
}

BOOL TlsFree(DWORD slot) {
  if (pthread_key_delete(static_cast<pthread_key_t>(slot)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

LPVOID TlsGetValue(DWORD slot) {
  SetLastError(ERROR_SUCCESS);
  return pthread_getspecific(static_cast<pthread_key_t>(slot));
}

BOOL TlsSetValue(DWORD slot, LPVOID value) {
  if (pthread_setspecific(static_cast<pthread_key_t>(slot), value) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
