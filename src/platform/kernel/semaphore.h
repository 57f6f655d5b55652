// Counting semaphores: signalled while the count is above zero; each
// successful wait takes one from the count. Unnamed only: nothing in the
// program shares one by name.
#ifndef WUZO_PLATFORM_SEMAPHORE_H_
#define WUZO_PLATFORM_SEMAPHORE_H_

#include "platform/win_types.h"

// Returned by ReleaseSemaphore when the count would pass the maximum.
#define ERROR_TOO_MANY_POSTS 298L

// Creates a semaphore holding `initial_count` (0..`maximum_count`,
// `maximum_count` > 0). Null with ERROR_INVALID_PARAMETER for bad counts and
// with ERROR_NOT_SUPPORTED for a name. `attributes` are ignored.
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial_count, LONG maximum_count,
                        LPCWSTR name);

// Adds `release_count` (> 0) to the count, waking as many waiters, and
// stores the count before it in `previous_count` when that is not null.
// FALSE with ERROR_TOO_MANY_POSTS, the count unchanged, when it would pass
// the maximum; ERROR_INVALID_HANDLE for a handle that is no semaphore.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LONG* previous_count);

#endif  // WUZO_PLATFORM_SEMAPHORE_H_
