// The shell's menu bar: only the empty bar a text field shows under the soft
// keyboard. Thread-safe; the bar is a window of the calling thread.
#ifndef WUZO_PLATFORM_MENUBAR_H_
#define WUZO_PLATFORM_MENUBAR_H_

#include "platform/win_types.h"

#define SHCMBF_EMPTYBAR 0x0001

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
  COLORREF clrBk;
};
typedef SHMENUBARINFO* PSHMENUBARINFO;

// Creates an empty menu bar for `hwndParent`: a hidden band across the bottom
// of the parent's top-level window, in front of its other children; the
// caller shows it (ShowWindow) and destroys it (DestroyWindow), and it goes
// with that window. Fills hwndMB and returns TRUE. FALSE (last error
// ERROR_INVALID_PARAMETER) for a null `info`, a cbSize other than
// sizeof(SHMENUBARINFO), no SHCMBF_EMPTYBAR flag (bars with buttons are not
// made here) or a parent that is not a window.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

namespace platform {
namespace shell {

// While on, SHCreateMenuBar fails (ERROR_GEN_FAILURE) and makes no window.
void SetMenuBarFailsForTesting(bool fails);

}  // namespace shell
}  // namespace platform

#endif  // WUZO_PLATFORM_MENUBAR_H_
