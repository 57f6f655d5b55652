// The switch of the companion service "wuzo_service": the registry value
// HKEY_LOCAL_MACHINE\SOFTWARE\wuzo "EnableService" (DWORD, 1 on, 0 off),
// the service program beside the main program, and its window (class
// "wuzo_service", title "service"), which closes when asked. The state
// lives in the registry and the running service; nothing is kept here.
// Any thread.
#ifndef WUZO_SHELL_COMPANION_SERVICE_H_
#define WUZO_SHELL_COMPANION_SERVICE_H_

#include <string>

namespace shell {

// Writes EnableService = 1; only when that worked, starts the service
// program "wuzo_service.exe" from the running program's folder. Returns
// whether the service was started.
bool EnableCompanionService();
// As above with the service program at `service_program` (a platform path).
bool EnableCompanionService(const std::u16string& service_program);

// Writes EnableService = 0; only when that worked, asks the service's
// window to close. Returns whether the value was written.
bool DisableCompanionService();

// The stored switch: 1, 0, or -1 when the value is missing.
int ReadCompanionServiceSwitch();

}  // namespace shell

#endif  // WUZO_SHELL_COMPANION_SERVICE_H_
