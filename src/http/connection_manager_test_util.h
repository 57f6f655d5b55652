// A connection manager whose answers a test sets and whose calls it counts,
// for the tests of what brings a data connection up.
#ifndef WUZO_HTTP_CONNECTION_MANAGER_TEST_UTIL_H_
#define WUZO_HTTP_CONNECTION_MANAGER_TEST_UTIL_H_

#include <string>
#include <vector>

#include "platform/phone/conn_mgr.h"

namespace http_testing {

// The network every URL maps to, and one a user may choose.
inline const GUID kMappedNetwork = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
inline const GUID kChosenNetwork = {0x55555555, 0x6666, 0x7777, {8, 8, 8, 8, 8, 8, 8, 8}};

class FakeConnectionBackend : public platform::ConnectionManagerBackend {
 public:
  bool IsReady() override { return true; }
  bool QueryConnections(std::vector<Connection>* connections) override {
    if (connected) connections->push_back({0, CONNMGR_STATUS_CONNECTED, true});
    return true;
  }
  HRESULT MapUrl(const std::u16string& url, GUID* network, DWORD* index) override {
    ++map_calls;
    mapped_url = url;
    if (!map_succeeds) return E_FAIL;
    *network = kMappedNetwork;
    *index = 2;
    return S_OK;
  }
  HRESULT Connect(const CONNMGR_CONNECTIONINFO& info, HANDLE* connection) override {
    ++connect_calls;
    connected_to = info.guidDestNet;
    *connection = reinterpret_cast<HANDLE>(0x1234);
    return S_OK;
  }
  HRESULT Release(HANDLE connection, LONG cache) override {
    released_cached = connection == reinterpret_cast<HANDLE>(0x1234) && cache == 1;
    return S_OK;
  }
  HRESULT Destination(int index, CONNMGR_DESTINATION_INFO* info) override {
    if (index >= destinations) return E_FAIL;
    info->guid = kMappedNetwork;
    info->guid.Data1 = static_cast<DWORD>(index);
    return S_OK;
  }

  bool connected = false;
  bool map_succeeds = true;
  int destinations = 0;
  int map_calls = 0;
  int connect_calls = 0;
  bool released_cached = false;
  std::u16string mapped_url;
  GUID connected_to = GUID_NULL;
};

}  // namespace http_testing

#endif  // WUZO_HTTP_CONNECTION_MANAGER_TEST_UTIL_H_
