/*
 * Turns the companion service on and off through a registry DWORD and the service's own process
 * and window. To enable, the switch is written and then the service program is started; to
 * disable, the switch is written and then the running service is asked to close. Each step runs
 * only when the registry write succeeded. Reading opens the key directly and returns -1 for any
 * missing or mistyped value.
 */
#include "shell/companion_service.h"

#include "base/logging.h"
#include "base/registry.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/storage/registry.h"
#include "platform/user/message.h"
#include "platform/user/win_msg.h"
#include "platform/user/window.h"

namespace shell {

namespace {

const char16_t kKey[] = u"SOFTWARE\\wuzo";
const char16_t kValue[] = u"EnableService";

// Creates the key when it is missing.
bool WriteSwitch(DWORD on) {
  return RegKey(HKEY_LOCAL_MACHINE, kKey, KEY_WRITE).WriteValueDW(kValue, on);
}

// The running program's folder with "wuzo_service.exe" in place of its
// file name.
std::u16string ServiceBesideProgram() {
  char16_t module[MAX_PATH] = {};
  // With a null module, GetModuleFileNameW returns the running program's own path; `length` counts
  // the characters it copied.
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::u16string path(module, length);
  const size_t slash = path.find_last_of(u"\\/");
  // Keeps everything up to and including the last slash or backslash. For example,
  // "\apps\wuzo\wuzo.exe" becomes "\apps\wuzo\wuzo_service.exe". A path without any separator
  // leaves just "wuzo_service.exe".
  path.resize(slash == std::u16string::npos ? 0 : slash + 1);
  return path + u"wuzo_service.exe";
}

}  // namespace

bool EnableCompanionService() {
  return EnableCompanionService(ServiceBesideProgram());
}

bool EnableCompanionService(const std::u16string& service_program) {
  if (!WriteSwitch(1)) {
    LOG(ERROR) << "enable service: registry write failed";
    return false;
  }
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(service_program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, nullptr, &info)) {
    LOG(ERROR) << "start service fail";
    return false;
  }
  // Nothing waits on the started service, so both of its handles are closed at once.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

bool DisableCompanionService() {
  if (!WriteSwitch(0)) {
    LOG(ERROR) << "disable service: registry write failed";
    return false;
  }
  // PostMessageW does not wait for the service to close. When no such window exists, nothing is
  // sent and the result is still true.
  if (HWND service = FindWindowW(u"wuzo_service", u"service"))
    PostMessageW(service, WM_CLOSE, 0, 0);
  return true;
}

int ReadCompanionServiceSwitch() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0, type = 0, size = sizeof(value);
  const LONG read =
      RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // A failed read or a value of another type both count as missing. Any nonzero DWORD reads as 1.
  if (read != ERROR_SUCCESS || type != REG_DWORD) return -1;
  return value ? 1 : 0;
}

}  // namespace shell
