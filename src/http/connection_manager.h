// ConnectionManager: a thin wrapper over the phone's connection manager, and
// EnsureDataConnection, which every HTTP request calls first to make sure
// some data connection is up. No state is kept between calls and no lock is
// taken; two threads may bring up the same connection at once and the
// connection manager arbitrates.
#ifndef WUZO_HTTP_CONNECTION_MANAGER_H_
#define WUZO_HTTP_CONNECTION_MANAGER_H_

#include <string>
#include <vector>

#include "platform/phone/conn_mgr.h"
#include "platform/win_types.h"

typedef CONNMGR_DESTINATION_INFO NetworkDestination;

class ConnectionManager {
 public:
  // Waits for the connection manager; logs when it is not ready.
  ConnectionManager();

  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  // True when the API-ready event is signalled within 2000 ms.
  bool WaitApiReady();
  // True when some connection is up: connected and with addresses, or a
  // connected proxy connection.
  static bool IsConnected();
  // The index of the destination network that serves `url` (its GUID in
  // `network`), or -1.
  int MapUrlToNetwork(const std::u16string& url, GUID* network);
  // Brings a connection to `network` up within 10000 ms; its handle or null.
  HANDLE ConnectSync(const GUID& network);
  // Releases a connection, leaving it cached (up) for later requests.
  void Release(HANDLE connection);
  // Appends every destination network in order. Always true.
  bool EnumerateNetworks(std::vector<NetworkDestination>* networks);
};

// The user's choice of network (the null GUID: automatic) and the server URL
// whose network an automatic choice brings up. The settings store installs
// its choice when it is created; any thread may call it.
typedef void (*NetworkChoice)(GUID* network, std::u16string* server_url);
// Installs `choice`; null leaves none, which brings no connection up.
void SetNetworkChoice(NetworkChoice choice);

// True when a connection is up or could be brought up to the chosen network
// or, when the choice is automatic, to the network mapped from the server
// URL. The choice is asked only when no connection is up.
bool EnsureDataConnection();

#endif  // WUZO_HTTP_CONNECTION_MANAGER_H_
