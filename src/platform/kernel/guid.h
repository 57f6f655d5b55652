// GUIDs: the 16-byte identifiers of networks and devices, their creation and
// their braced registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#ifndef WUZO_PLATFORM_GUID_H_
#define WUZO_PLATFORM_GUID_H_

#include "platform/win_types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef GUID* LPCLSID;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3)

// All 16 bytes zero.
extern const GUID GUID_NULL;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// A new random (version 4) GUID from the system's random source. E_FAIL when
// the source cannot be read; `guid` is untouched then.
HRESULT CoCreateGuid(GUID* guid);

// Writes the braced upper-case text of `guid` and its terminator into `text`.
// Returns the characters written including the terminator (39), or 0 when
// `max` is smaller than that.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int max);

// Parses the braced text form (hex digits of either case). S_OK, or
// CO_E_CLASSSTRING with `clsid` set to GUID_NULL when the text is not one.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);

#endif  // WUZO_PLATFORM_GUID_H_
