/*
 * Keeps the last error per thread in a thread_local word that starts at 0.
 */
#include "platform/kernel/last_error.h"

namespace {
thread_local DWORD t_last_error = 0;
}  // namespace

DWORD GetLastError() { return t_last_error; }

void SetLastError(DWORD error) { t_last_error = error; }
