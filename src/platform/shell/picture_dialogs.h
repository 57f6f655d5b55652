// The shell's two ways of getting a picture from the user: the file-open
// dialog and the camera capture dialog.
//
// The stand-ins take the user's part from the phone's device/ folder:
// - the file-open dialog "chooses" the Linux path written (UTF-8, first
//   line) in device/files/choice and returns its platform form; without that
//   file, or with an empty line, the user cancelled.
// - the camera "sees" device/camera/view.jpg: a capture copies it into the
//   caller's folder under the caller's default name, or under the name
//   written in device/camera/save_as when that file exists (as a camera
//   application that names its own files does). While device/camera/cancel
//   exists the user cancels; without a view the capture fails.
// Every call appends a line to device/files/events or device/camera/events.
// Thread-safe; they block the caller as the real dialogs do.
#ifndef WUZO_PLATFORM_SHELL_PICTURE_DIALOGS_H_
#define WUZO_PLATFORM_SHELL_PICTURE_DIALOGS_H_

#include "platform/win_types.h"

// OPENFILENAMEW::Flags.
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

// CommDlgExtendedError values.
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of NUL-terminated display text and pattern ("*.jpg"), ended by an
  // empty text.
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  // In: the initial name; out: the chosen path.
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;

// TRUE with the chosen path in lpstrFile. FALSE when the user cancelled
// (CommDlgExtendedError 0), the path does not fit nMaxFile
// (FNERR_BUFFERTOOSMALL), or `ofn` is null or its lStructSize wrong.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
// Why the last GetOpenFileNameW of this thread failed; 0 for a cancel.
DWORD CommDlgExtendedError();

enum CAMERACAPTURE_STILLQUALITY {
  CAMERACAPTURE_STILLQUALITY_DEFAULT = 0,
  CAMERACAPTURE_STILLQUALITY_LOW = 1,
  CAMERACAPTURE_STILLQUALITY_NORMAL = 2,
  CAMERACAPTURE_STILLQUALITY_HIGH = 3,
};

enum CAMERACAPTURE_VIDEOTYPES {
  CAMERACAPTURE_VIDEOTYPE_ALL = 0xFFFF,
};

enum CAMERACAPTURE_MODE {
  CAMERACAPTURE_MODE_STILL = 0,
  CAMERACAPTURE_MODE_VIDEOONLY = 1,
  CAMERACAPTURE_MODE_VIDEOWITHAUDIO = 2,
};

struct SHCAMERACAPTURE {
  DWORD cbSize;
  HWND hwndOwner;
  // Out: the path of the picture taken.
  char16_t szFile[MAX_PATH];
  LPCWSTR pszInitialDir;
  LPCWSTR pszDefaultFileName;
  LPCWSTR pszTitle;
  CAMERACAPTURE_STILLQUALITY StillQuality;
  CAMERACAPTURE_VIDEOTYPES VideoTypes;
  DWORD nResolutionWidth;
  DWORD nResolutionHeight;
  DWORD nVideoTimeLimit;
  CAMERACAPTURE_MODE Mode;
};
typedef SHCAMERACAPTURE* PSHCAMERACAPTURE;

// Takes one still picture into pszInitialDir. S_OK with its path in
// szFile; S_FALSE when the user cancelled; E_INVALIDARG for a null record,
// a wrong cbSize, a mode other than still or no folder; E_FAIL when the
// camera has no view or the picture cannot be written.
HRESULT SHCameraCapture(PSHCAMERACAPTURE capture);

#endif  // WUZO_PLATFORM_SHELL_PICTURE_DIALOGS_H_
