// The platform's counted wide strings (BSTR) and tagged values (VARIANT), in
// the small subset wuzo holds: empty, 32-bit integers and strings.
#ifndef WUZO_PLATFORM_VARIANT_H_
#define WUZO_PLATFORM_VARIANT_H_

#include "platform/win_types.h"

typedef WCHAR* BSTR;
typedef unsigned short VARTYPE;

#define VT_EMPTY 0
#define VT_NULL 1
#define VT_I4 3
#define VT_BSTR 8

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    BSTR bstrVal;
    LONGLONG llVal;
  };
};

// A copy of `text` with its length stored before it; null for null text.
BSTR SysAllocString(const WCHAR* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

void VariantInit(VARIANT* variant);
// Frees what the variant owns and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* variant);

#endif  // WUZO_PLATFORM_VARIANT_H_
