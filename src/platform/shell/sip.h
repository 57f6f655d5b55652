// The soft keyboard (soft input panel): a keyboard panel across the screen,
// directly above the band of the bottom menu bar (its place is the same with
// or without a menu bar). Thread-safe.
#ifndef WUZO_PLATFORM_SIP_H_
#define WUZO_PLATFORM_SIP_H_

#include "platform/win_types.h"

// SipShowIM flags; SIPINFO::fdwFlags.
#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001

struct SIPINFO {
  DWORD cbSize;
  DWORD fdwFlags;
  RECT rcVisibleDesktop;
  RECT rcSipRect;
  DWORD dwImDataSize;
  void* pvImData;
};
typedef SIPINFO* PSIPINFO;

// Shows (SIPF_ON) or hides (SIPF_OFF) the keyboard panel. FALSE (last error
// ERROR_INVALID_PARAMETER) for any other flag word.
BOOL SipShowIM(DWORD flags);

// Fills `info`: fdwFlags has SIPF_ON while the panel is up; rcSipRect is the
// panel's rectangle in screen coordinates whether it is up or not;
// rcVisibleDesktop is the work area above the panel when it is up, the whole
// work area otherwise; no input-method data (dwImDataSize 0). FALSE (last
// error ERROR_INVALID_PARAMETER) when `info` is null or its cbSize is not
// sizeof(SIPINFO); nothing is written then.
BOOL SipGetInfo(SIPINFO* info);

namespace platform {
namespace shell {

// While on, SipGetInfo fails (ERROR_GEN_FAILURE) without touching `info`.
void SetSipInfoFailsForTesting(bool fails);

}  // namespace shell
}  // namespace platform

#endif  // WUZO_PLATFORM_SIP_H_
