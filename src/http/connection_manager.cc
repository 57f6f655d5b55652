/*
 * Wraps the phone's connection manager calls and builds EnsureDataConnection on top of them.
 * EnsureDataConnection first checks whether any connection is already up. Only if none is does it
 * ask the installed network choice. An automatic (null) choice is resolved by mapping the server
 * URL. The chosen network is then connected synchronously and the handle released with caching, so
 * the connection stays up. The only shared state is the atomic choice pointer, which any thread
 * may install or read.
 */
#include "http/connection_manager.h"

#include <atomic>
#include <cstring>

#include "base/logging.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/wait.h"

namespace {

// Used as the timeout for the API-ready wait in WaitApiReady and for the
// ConnMgrEstablishConnectionSync call in ConnectSync.
const DWORD kApiReadyWaitMs = 2000;
const DWORD kConnectTimeoutMs = 10000;

// Release on store and acquire on load, so a choice installed on one thread is seen whole by a
// request on another.
std::atomic<NetworkChoice> g_network_choice{nullptr};

}  // namespace

ConnectionManager::ConnectionManager() {
  // A manager is usable even when the wait fails; the failure is only logged.
  if (!WaitApiReady()) LOG(ERROR) << "connect manager is't available";
}

bool ConnectionManager::WaitApiReady() {
  HANDLE ready = ConnMgrApiReadyEvent();
  if (!ready) return false;
  bool signalled = WaitForSingleObject(ready, kApiReadyWaitMs) == WAIT_OBJECT_0;
  // The event handle is closed whether or not the wait succeeded.
  CloseHandle(ready);
  return signalled;
}

bool ConnectionManager::IsConnected() {
  DWORD size = 0;
  // The first call only learns the needed size; any other answer, success included, counts as not
  // connected.
  if (ConnMgrQueryDetailedStatus(nullptr, &size) != CONNMGR_E_BUFFER_TOO_SMALL) return false;
  std::vector<BYTE> buffer(size);
  auto* first = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(buffer.data());
  if (size == 0 || FAILED(ConnMgrQueryDetailedStatus(first, &size))) return false;
  // The entries form a list through pNext inside the one buffer; the first connected entry with an
  // IP address, or of proxy type, ends the search.
  for (auto* entry = first; entry; entry = entry->pNext) {
    if (entry->dwConnectionStatus == CONNMGR_STATUS_CONNECTED &&
        (entry->pIPAddr || entry->dwType == CM_CONNTYPE_PROXY))
      return true;
  }
  return false;
}

int ConnectionManager::MapUrlToNetwork(const std::u16string& url, GUID* network) {
  // An empty URL returns -1 before the connection manager is called, and `network` is left as it
  // was.
  if (url.empty()) return -1;
  *network = GUID_NULL;
  DWORD index = 0;
  if (FAILED(ConnMgrMapURL(url.c_str(), network, &index))) return -1;
  return static_cast<int>(index);
}

HANDLE ConnectionManager::ConnectSync(const GUID& network) {
  CONNMGR_CONNECTIONINFO info;
  // Zeroed so every field not set below is zero for the connection manager.
  memset(&info, 0, sizeof(info));
  info.cbSize = sizeof(info);
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_WAP | CONNMGR_FLAG_PROXY_SOCKS4 |
                 CONNMGR_FLAG_PROXY_SOCKS5;
  info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
  info.guidDestNet = network;
  HANDLE connection = nullptr;
  DWORD status = 0;
  // Only the HRESULT decides; the returned status is not inspected.
  if (FAILED(ConnMgrEstablishConnectionSync(&info, &connection, kConnectTimeoutMs, &status)))
    return nullptr;
  return connection;
}

void ConnectionManager::Release(HANDLE connection) {
  if (connection) ConnMgrReleaseConnection(connection, 1);
}

bool ConnectionManager::EnumerateNetworks(std::vector<NetworkDestination>* networks) {
  // Stops at the first index that fails, so later destinations are never asked for; the result is
  // true even when none was found.
  for (int index = 0;; ++index) {
    NetworkDestination destination;
    memset(&destination, 0, sizeof(destination));
    if (FAILED(ConnMgrEnumDestinations(index, &destination))) break;
    networks->push_back(destination);
  }
  return true;
}

void SetNetworkChoice(NetworkChoice choice) {
  g_network_choice.store(choice, std::memory_order_release);
}

bool EnsureDataConnection() {
  if (ConnectionManager::IsConnected()) return true;
  ConnectionManager manager;
  // With no choice installed, network stays null and the URL empty, so mapping returns -1 and the
  // call below returns false.
  NetworkChoice choice = g_network_choice.load(std::memory_order_acquire);
  GUID network = GUID_NULL;
  std::u16string server_url;
  if (choice) choice(&network, &server_url);
  // A non-null chosen network skips mapping entirely.
  if (IsEqualGUID(network, GUID_NULL)) manager.MapUrlToNetwork(server_url, &network);
  if (IsEqualGUID(network, GUID_NULL)) return false;
  HANDLE connection = manager.ConnectSync(network);
  if (!connection) return false;
  // Releasing right away is enough: the connection stays cached and up for the request that
  // follows.
  manager.Release(connection);
  return true;
}
