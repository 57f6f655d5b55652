// The phone's connection manager, which brings a data connection up on demand.
//
// Off the phone there is nothing to dial: the stand-in reports one connection
// that is up (with addresses), knows no destination networks, maps no URL and
// establishes nothing. Tests replace that behaviour with a backend of their
// own through SetConnectionManagerBackend.
#ifndef WUZO_PLATFORM_CONN_MGR_H_
#define WUZO_PLATFORM_CONN_MGR_H_

#include <string>
#include <vector>

#include "platform/kernel/guid.h"
#include "platform/win_types.h"

#define CONNMGR_PARAM_GUIDDESTNET 0x1
#define CONNMGR_FLAG_PROXY_HTTP 0x1
#define CONNMGR_FLAG_PROXY_WAP 0x2
#define CONNMGR_FLAG_PROXY_SOCKS4 0x4
#define CONNMGR_FLAG_PROXY_SOCKS5 0x8
#define CONNMGR_PRIORITY_USERINTERACTIVE 0x8000
#define CONNMGR_STATUS_CONNECTED 0x10
#define CM_CONNTYPE_PROXY 6
#define CONNMGR_MAX_DESC 128
// HRESULT of ERROR_INSUFFICIENT_BUFFER: the status buffer is too small.
#define CONNMGR_E_BUFFER_TOO_SMALL static_cast<HRESULT>(0x8007007A)

// A request to bring up a connection to one destination network.
struct CONNMGR_CONNECTIONINFO {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwFlags;
  DWORD dwPriority;
  BOOL bExclusive;
  BOOL bDisabled;
  GUID guidDestNet;
  HWND hWnd;
  UINT uMsg;
  LPARAM lParam;
  ULONG ulMaxCost;
  ULONG ulMinRcvBw;
  ULONG ulMaxConnLatency;
};

// One destination network the user may choose.
struct CONNMGR_DESTINATION_INFO {
  GUID guid;
  WCHAR szDescription[CONNMGR_MAX_DESC];
  BOOL fSecure;
};

// The addresses of a connection (only their presence is looked at).
struct CONNMGR_IP_ADDRESSES {
  DWORD cIPAddr;
};

// One entry of the detailed status list; entries are chained through pNext
// inside the caller's buffer.
struct CONNMGR_CONNECTION_DETAILED_STATUS {
  CONNMGR_CONNECTION_DETAILED_STATUS* pNext;
  DWORD dwVer;
  DWORD dwParams;
  DWORD dwType;
  DWORD dwSubtype;
  DWORD dwFlags;
  DWORD dwSecure;
  GUID guidDestNet;
  GUID guidSourceNet;
  WCHAR* szDescription;
  WCHAR* szAdapterName;
  DWORD dwConnectionStatus;
  FILETIME LastConnectTime;
  DWORD dwSignalQuality;
  CONNMGR_IP_ADDRESSES* pIPAddr;
};

// An event that is signalled once the connection manager can take calls.
// The caller closes it.
HANDLE ConnMgrApiReadyEvent();

// Fills `buffer` with the status list. With a null buffer or one smaller than
// needed: CONNMGR_E_BUFFER_TOO_SMALL and the needed size in `size`.
HRESULT ConnMgrQueryDetailedStatus(CONNMGR_CONNECTION_DETAILED_STATUS* buffer, DWORD* size);

// The destination network that serves `url`, and its index.
HRESULT ConnMgrMapURL(LPCWSTR url, GUID* network, DWORD* index);

// Brings a connection up, waiting at most `timeout` ms.
HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* info, HANDLE* connection,
                                       DWORD timeout, DWORD* status);

// Releases a connection; `cache` non-zero keeps it up for later requests.
HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache);

// The destination network number `index`; E_FAIL past the last one.
HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO* info);

namespace platform {

// What the connection manager does, one operation per call above. The
// status list is handed over as entries; the call lays them out in the
// caller's buffer.
class ConnectionManagerBackend {
 public:
  struct Connection {
    DWORD type = 0;
    DWORD status = 0;
    bool has_addresses = false;
  };

  virtual ~ConnectionManagerBackend() = default;
  // False: the ready event is never signalled.
  virtual bool IsReady() = 0;
  // False: the status query fails.
  virtual bool QueryConnections(std::vector<Connection>* connections) = 0;
  virtual HRESULT MapUrl(const std::u16string& url, GUID* network, DWORD* index) = 0;
  virtual HRESULT Connect(const CONNMGR_CONNECTIONINFO& info, HANDLE* connection) = 0;
  virtual HRESULT Release(HANDLE connection, LONG cache) = 0;
  virtual HRESULT Destination(int index, CONNMGR_DESTINATION_INFO* info) = 0;
};

// The stand-in off the phone: some connection is always up and nothing else
// is known (no URL maps to a network, no destination is listed). Tests
// derive from it to tell one thing more.
class StandInConnectionBackend : public ConnectionManagerBackend {
 public:
  bool IsReady() override;
  bool QueryConnections(std::vector<Connection>* connections) override;
  HRESULT MapUrl(const std::u16string& url, GUID* network, DWORD* index) override;
  HRESULT Connect(const CONNMGR_CONNECTIONINFO& info, HANDLE* connection) override;
  HRESULT Release(HANDLE connection, LONG cache) override;
  HRESULT Destination(int index, CONNMGR_DESTINATION_INFO* info) override;
};

// Installs `backend` (not owned; null restores the stand-in) and returns the
// one it replaces. For tests, before the calls it should answer.
ConnectionManagerBackend* SetConnectionManagerBackend(ConnectionManagerBackend* backend);

}  // namespace platform

#endif  // WUZO_PLATFORM_CONN_MGR_H_
