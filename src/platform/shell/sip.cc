/*
 * Implements the soft keyboard's calls on the shell's shared bar state. SipShowIM records whether
 * the panel is up and lets ApplyBars move the windows. SipGetInfo reports the panel rectangle and
 * the desktop left visible. Both start the shell first.
 */
#include "platform/shell/sip.h"

#include <algorithm>

#include "platform/kernel/last_error.h"
#include "platform/shell/shell_state.h"
#include "platform/user/window.h"

namespace platform {
namespace shell {

void SetSipInfoFailsForTesting(bool fails) {
  std::lock_guard<std::mutex> hold(BarsLock());
  BarsLocked().fail_sip_info = fails;
}

}  // namespace shell
}  // namespace platform

using platform::shell::BarsLock;
using platform::shell::BarsLocked;

BOOL SipShowIM(DWORD flags) {
  if (flags != SIPF_ON && flags != SIPF_OFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Starting the shell and ApplyBars both run without BarsLock, so the lock is held only around
  // the state change between them.
  platform::shell::EnsureStarted();
  {
    std::lock_guard<std::mutex> hold(BarsLock());
    BarsLocked().sip_up = flags == SIPF_ON;
  }
  platform::shell::ApplyBars();
  return TRUE;
}

BOOL SipGetInfo(SIPINFO* info) {
  if (!info || info->cbSize != sizeof(SIPINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::shell::EnsureStarted();
  // The work area is read before BarsLock is taken.
  RECT work = platform::WorkArea();
  std::lock_guard<std::mutex> hold(BarsLock());
  const platform::shell::Bars& bars = BarsLocked();
  if (bars.fail_sip_info) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  info->rcSipRect = platform::shell::SipRectLocked(bars);
  info->fdwFlags = bars.sip_up ? SIPF_ON : SIPF_OFF;
  info->rcVisibleDesktop = work;
  if (bars.sip_up) {
    // The visible desktop ends at the panel's top, unless the work area already ends above it.
    info->rcVisibleDesktop.bottom = std::min(work.bottom, info->rcSipRect.top);
  }
  info->dwImDataSize = 0;
  info->pvImData = nullptr;
  return TRUE;
}
