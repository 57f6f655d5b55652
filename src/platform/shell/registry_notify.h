// Registry change notifications to a window: the shell's way for a program
// to follow the phone's state values (signal, battery, time, radios) kept
// in the registry.
//
// Changes are seen when they are made through this process's registry calls
// (RegSetValueExW with other data, or RegDeleteValueW): that is where the
// phone's state stand-ins and the tests change the values. Every function is
// thread-safe; the messages are posted, so they reach the window on its own
// thread.
#ifndef WUZO_PLATFORM_REGISTRY_NOTIFY_H_
#define WUZO_PLATFORM_REGISTRY_NOTIFY_H_

#include "platform/storage/registry.h"
#include "platform/win_types.h"

typedef HANDLE HREGNOTIFY;

// Accepted and ignored: every change notifies.
struct NOTIFICATIONCONDITION;

// Watches the value `value_name` of the key `sub_key` under `root`
// (which need not exist yet). At each change `message` is posted to
// `window` with wParam 0 and lParam `user_data`. The handle goes to
// `*notify`. E_INVALIDARG without a root, key, window or `notify`.
HRESULT RegistryNotifyWindow(HKEY root, LPCWSTR sub_key, LPCWSTR value_name, HWND window,
                             UINT message, DWORD user_data, NOTIFICATIONCONDITION* condition,
                             HREGNOTIFY* notify);

// Ends a watch. E_INVALIDARG for a handle that is not one (or no longer).
HRESULT RegistryCloseNotification(HREGNOTIFY notify);

#endif  // WUZO_PLATFORM_REGISTRY_NOTIFY_H_
