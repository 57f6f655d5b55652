// Thread-local storage slots: one pointer-sized value per thread and slot,
// null in every thread until set there.
#ifndef WUZO_PLATFORM_TLS_H_
#define WUZO_PLATFORM_TLS_H_

#include "platform/win_types.h"

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

// A new slot, or TLS_OUT_OF_INDEXES (last error ERROR_NOT_ENOUGH_MEMORY).
DWORD TlsAlloc();

// Frees a slot; its values are forgotten (nothing is run for them).
BOOL TlsFree(DWORD slot);

// The calling thread's value; sets the last error to ERROR_SUCCESS so that a
// stored null can be told from a failure.
LPVOID TlsGetValue(DWORD slot);

BOOL TlsSetValue(DWORD slot, LPVOID value);

#endif  // WUZO_PLATFORM_TLS_H_
