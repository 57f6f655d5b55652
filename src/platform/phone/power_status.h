// The battery's power status. The phone's battery driver is not there on
// Linux: the charge and flags are read from the registry values "Percent"
// (DWORD 0..100, default 100) and "Flags" (DWORD, default 0) under
// HKEY_LOCAL_MACHINE "System\State\Battery", where a test or the phone's
// stand-ins put them.
#ifndef WUZO_PLATFORM_PHONE_POWER_STATUS_H_
#define WUZO_PLATFORM_PHONE_POWER_STATUS_H_

#include "platform/win_types.h"

#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_PERCENTAGE_UNKNOWN 0xFF

struct SYSTEM_POWER_STATUS_EX2 {
  BYTE ACLineStatus;
  BYTE BatteryFlag;
  BYTE BatteryLifePercent;
  BYTE Reserved1;
  DWORD BatteryLifeTime;
  DWORD BatteryFullLifeTime;
  BYTE Reserved2;
  BYTE BackupBatteryFlag;
  BYTE BackupBatteryLifePercent;
  BYTE Reserved3;
  DWORD BackupBatteryLifeTime;
  DWORD BackupBatteryFullLifeTime;
  DWORD BatteryVoltage;
  DWORD BatteryCurrent;
  DWORD BatteryAverageCurrent;
  DWORD BatteryAverageInterval;
  DWORD BatterymAHourConsumed;
  DWORD BatteryTemperature;
  DWORD BackupBatteryVoltage;
  BYTE BatteryChemistry;
};

// Fills `status` (at most `length` bytes of it); returns the bytes filled, 0
// on failure. `update` is accepted and ignored: the values are always fresh.
DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL update);

#endif  // WUZO_PLATFORM_PHONE_POWER_STATUS_H_
