// The notification LEDs (the vibrator is LED 1 on the phone). The stand-in
// records each state change as "led <n> on|off|blink" in device/led/events.
#ifndef WUZO_PLATFORM_PHONE_LED_H_
#define WUZO_PLATFORM_PHONE_LED_H_

#include "platform/win_types.h"

#define NLED_SETTINGS_INFO_ID 2

struct NLED_SETTINGS_INFO {
  UINT LedNum;
  INT OffOnBlink;  // 0 off, 1 on, 2 blink
  LONG TotalCycleTime;
  LONG OnTime;
  LONG OffTime;
  INT MetaCycleOn;
  INT MetaCycleOff;
};

// Applies NLED_SETTINGS_INFO_ID settings to an LED. FALSE for any other
// id, a null input or a state other than 0..2.
BOOL NLedSetDevice(UINT device_id, void* input);

#endif  // WUZO_PLATFORM_PHONE_LED_H_
