/*
 * Records an LED state change as a line in the "led" events record; another id, a null input or a
 * state outside 0..2 returns FALSE and records nothing.
 */
#include "platform/phone/phone_led.h"

#include <string>

#include "platform/phone/phone_record.h"

BOOL NLedSetDevice(UINT device_id, void* input) {
  if (device_id != NLED_SETTINGS_INFO_ID || !input) return FALSE;
  const NLED_SETTINGS_INFO* info = static_cast<const NLED_SETTINGS_INFO*>(input);
  static const char* const kStates[] = {"off", "on", "blink"};
  // This check must come before kStates is indexed by the state.
  if (info->OffOnBlink < 0 || info->OffOnBlink > 2) return FALSE;
  return platform::AppendPhoneRecord(
      "led", "events", "led " + std::to_string(info->LedNum) + " " + kStates[info->OffOnBlink]);
}
