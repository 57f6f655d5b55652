// Events: manual-reset (stay signalled until reset, release every waiter) and
// auto-reset (a successful wait resets it, so one set releases one waiter).
// Named events are shared within the process.
#ifndef WUZO_PLATFORM_EVENT_H_
#define WUZO_PLATFORM_EVENT_H_

#include "platform/win_types.h"

// EventModify's functions.
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3

// Creates an event, or opens the one already called `name` (then the last
// error is ERROR_ALREADY_EXISTS and the other arguments are ignored; a name
// taken by an object of another kind fails with ERROR_INVALID_HANDLE).
// `attributes` are ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                    LPCWSTR name);

BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// The phone's single entry for events: EVENT_SET or EVENT_RESET. EVENT_PULSE
// is not supported (FALSE, ERROR_NOT_SUPPORTED).
BOOL EventModify(HANDLE event, DWORD function);

#endif  // WUZO_PLATFORM_EVENT_H_
