/*
 * Builds the battery status from two registry values, with fallbacks when the key or a value is
 * missing, and copies at most the caller's length of it.
 */
#include "platform/phone/power_status.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/last_error.h"
#include "platform/storage/registry.h"

namespace {

// Returns fallback when the key cannot be opened, the query fails, or the value is not REG_DWORD.
DWORD ReadBatteryValue(const char16_t* name, DWORD fallback) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Battery", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return fallback;
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof(value);
  LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_DWORD ? value : fallback;
}

}  // namespace

DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL /*update*/) {
  if (!status || length == 0)
    return 0;
  SYSTEM_POWER_STATUS_EX2 full{};
  full.ACLineStatus = 0;
  full.BatteryFlag = static_cast<BYTE>(ReadBatteryValue(u"Flags", 0));
  // Percent above 100 is clamped, so 250 reads as 100.
  full.BatteryLifePercent = static_cast<BYTE>(std::min<DWORD>(ReadBatteryValue(u"Percent", 100), 100));
  full.BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  // A short length gets a prefix of the structure: length 4 fills ACLineStatus through Reserved1
  // and returns 4.
  DWORD filled = std::min<DWORD>(length, sizeof(full));
  std::memcpy(status, &full, filled);
  return filled;
}
