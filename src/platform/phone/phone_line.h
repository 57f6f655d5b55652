// The telephony API's line devices, as far as reading the phone's identity
// needs: initialise, negotiate versions, device capabilities (the line
// name), open and close a line, and the cellular line's general information
// (the modem's serial number).
//
// The stand-in's line devices are listed in device/line/devices, one per
// line: the line name, a tab, and the serial number (may be empty). When
// the file is missing the phone has one "Cellular Line" with a 15-digit
// serial made up once and written there. Thread-safe.
#ifndef WUZO_PLATFORM_PHONE_LINE_H_
#define WUZO_PLATFORM_PHONE_LINE_H_

#include "platform/win_types.h"

DECLARE_HANDLE(HLINEAPP);
DECLARE_HANDLE(HLINE);
typedef HLINEAPP* LPHLINEAPP;
typedef HLINE* LPHLINE;

#define LINEERR_BADDEVICEID static_cast<LONG>(0x80000002)
#define LINEERR_INCOMPATIBLEAPIVERSION static_cast<LONG>(0x8000000C)
#define LINEERR_INVALAPPHANDLE static_cast<LONG>(0x80000015)
#define LINEERR_INVALLINEHANDLE static_cast<LONG>(0x8000002B)
#define LINEERR_INVALPOINTER static_cast<LONG>(0x80000035)
#define LINEERR_OPERATIONFAILED static_cast<LONG>(0x80000048)
#define LINEERR_STRUCTURETOOSMALL static_cast<LONG>(0x8000004D)

#define LINEINITIALIZEEXOPTION_USEHIDDENWINDOW 0x00000001u
#define LINEINITIALIZEEXOPTION_USEEVENT 0x00000002u

#define LINECALLPRIVILEGE_NONE 0x00000001u
#define LINECALLPRIVILEGE_MONITOR 0x00000002u
#define LINECALLPRIVILEGE_OWNER 0x00000004u

#define LINEMEDIAMODE_INTERACTIVEVOICE 0x00000004u
#define LINEMEDIAMODE_DATAMODEM 0x00000010u

#define STRINGFORMAT_UNICODE 0x00000003u

typedef void (*LINECALLBACK)(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2, DWORD_PTR param3);

struct LINEINITIALIZEEXPARAMS {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwOptions;
  HANDLE hEvent;
  DWORD dwCompletionKey;
};
typedef LINEINITIALIZEEXPARAMS* LPLINEINITIALIZEEXPARAMS;

struct LINEEXTENSIONID {
  DWORD dwExtensionID0;
  DWORD dwExtensionID1;
  DWORD dwExtensionID2;
  DWORD dwExtensionID3;
};
typedef LINEEXTENSIONID* LPLINEEXTENSIONID;

// Variable-sized records: the fixed part, then the texts the offsets point
// at (from the start of the record). A record too small for its texts is
// filled as far as the fixed part, with dwNeededSize telling the size.
struct LINEDEVCAPS {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwProviderInfoSize;
  DWORD dwProviderInfoOffset;
  DWORD dwSwitchInfoSize;
  DWORD dwSwitchInfoOffset;
  DWORD dwPermanentLineID;
  DWORD dwLineNameSize;  // bytes, the terminating NUL included
  DWORD dwLineNameOffset;
  DWORD dwStringFormat;
  DWORD dwAddressModes;
  DWORD dwNumAddresses;
  DWORD dwBearerModes;
  DWORD dwMaxRate;
  DWORD dwMediaModes;
};
typedef LINEDEVCAPS* LPLINEDEVCAPS;

struct LINEGENERALINFO {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwManufacturerSize;
  DWORD dwManufacturerOffset;
  DWORD dwModelSize;
  DWORD dwModelOffset;
  DWORD dwRevisionSize;
  DWORD dwRevisionOffset;
  DWORD dwSerialNumberSize;  // 0 when the modem reports none
  DWORD dwSerialNumberOffset;
  DWORD dwSubscriberNumberSize;
  DWORD dwSubscriberNumberOffset;
};
typedef LINEGENERALINFO* LPLINEGENERALINFO;

// API versions 1.3 (0x10003) to 2.0 (0x20000) and the extension version
// 1.0 (0x10000) are offered.
LONG lineInitializeEx(LPHLINEAPP line_app, HINSTANCE instance, LINECALLBACK callback,
                      LPCWSTR friendly_app_name, LPDWORD num_devs, LPDWORD api_version,
                      LPLINEINITIALIZEEXPARAMS params);
LONG lineShutdown(HLINEAPP line_app);
LONG lineNegotiateAPIVersion(HLINEAPP line_app, DWORD device_id, DWORD api_low, DWORD api_high,
                             LPDWORD api_version, LPLINEEXTENSIONID extension_id);
LONG lineNegotiateExtVersion(HLINEAPP line_app, DWORD device_id, DWORD api_version,
                             DWORD ext_low, DWORD ext_high, LPDWORD ext_version);
LONG lineGetDevCaps(HLINEAPP line_app, DWORD device_id, DWORD api_version, DWORD ext_version,
                    LPLINEDEVCAPS caps);
LONG lineOpen(HLINEAPP line_app, DWORD device_id, LPHLINE line, DWORD api_version,
              DWORD ext_version, DWORD_PTR callback_instance, DWORD privileges,
              DWORD media_modes, void* call_params);
LONG lineClose(HLINE line);
LONG lineGetGeneralInfo(HLINE line, LPLINEGENERALINFO info);

#endif  // WUZO_PLATFORM_PHONE_LINE_H_
