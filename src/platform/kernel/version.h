// The platform's version. (A file's version block is read with the functions
// of version_info.h.)
#ifndef WUZO_PLATFORM_VERSION_H_
#define WUZO_PLATFORM_VERSION_H_

#include "platform/win_types.h"

#define VER_PLATFORM_WIN32_CE 3

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;

// The phone's system: Windows CE 5.2. FALSE (ERROR_INVALID_PARAMETER) unless
// dwOSVersionInfoSize is sizeof(OSVERSIONINFOW) (276).
BOOL GetVersionExW(LPOSVERSIONINFOW info);

#endif  // WUZO_PLATFORM_VERSION_H_
