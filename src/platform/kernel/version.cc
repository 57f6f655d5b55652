/*
 * Reports a fixed system version, with an empty service-pack string, to callers that pass an
 * OSVERSIONINFOW of the right size.
 */
#include "platform/kernel/version.h"

#include "platform/kernel/last_error.h"

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 2;
  info->dwBuildNumber = 0;
  info->dwPlatformId = VER_PLATFORM_WIN32_CE;
  info->szCSDVersion[0] = 0;
  return TRUE;
}
