#include "platform/phone/conn_mgr.h"

#include <vector>

#include "gtest/gtest.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/wait.h"

namespace {

// Reads the whole status list the way callers do: size first, then fill.
std::vector<CONNMGR_CONNECTION_DETAILED_STATUS> QueryAll() {
  DWORD size = 0;
  // A null buffer must yield the too-small result, with the needed size written back.
  EXPECT_EQ(CONNMGR_E_BUFFER_TOO_SMALL, ConnMgrQueryDetailedStatus(nullptr, &size));
  std::vector<BYTE> buffer(size);
  auto* first = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(buffer.data());
  EXPECT_EQ(S_OK, ConnMgrQueryDetailedStatus(first, &size));
  std::vector<CONNMGR_CONNECTION_DETAILED_STATUS> entries;
  // Entries are copied by value, but their pNext and pIPAddr still point into buffer, which is
  // freed on return; the tests therefore only compare those pointers with null.
  for (auto* entry = first; entry; entry = entry->pNext) entries.push_back(*entry);
  return entries;
}

TEST(ConnMgrTest, StandInIsReadyAndReportsOneConnectionUp) {
  HANDLE ready = ConnMgrApiReadyEvent();
  ASSERT_NE(nullptr, ready);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 0));
  CloseHandle(ready);

  std::vector<CONNMGR_CONNECTION_DETAILED_STATUS> entries = QueryAll();
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(static_cast<DWORD>(CONNMGR_STATUS_CONNECTED), entries[0].dwConnectionStatus);
  EXPECT_NE(nullptr, entries[0].pIPAddr);
}

TEST(ConnMgrTest, StandInKnowsNoNetworks) {
  CONNMGR_DESTINATION_INFO info = {};
  EXPECT_EQ(E_FAIL, ConnMgrEnumDestinations(0, &info));
  GUID network;
  // A null index exercises the path that substitutes a local for it.
  EXPECT_TRUE(FAILED(ConnMgrMapURL(u"http://example.invalid/", &network, nullptr)));
}

class TwoConnections : public platform::ConnectionManagerBackend {
 public:
  bool IsReady() override { return false; }
  bool QueryConnections(std::vector<Connection>* connections) override {
    connections->push_back({CM_CONNTYPE_PROXY, CONNMGR_STATUS_CONNECTED, false});
    connections->push_back({0, 0, true});
    return true;
  }
  HRESULT MapUrl(const std::u16string&, GUID*, DWORD*) override { return E_FAIL; }
  HRESULT Connect(const CONNMGR_CONNECTIONINFO&, HANDLE*) override { return E_FAIL; }
  HRESULT Release(HANDLE, LONG) override { return S_OK; }
  HRESULT Destination(int, CONNMGR_DESTINATION_INFO*) override { return E_FAIL; }
};

TEST(ConnMgrTest, BackendEntriesAreChainedInTheCallersBuffer) {
  TwoConnections backend;
  platform::ConnectionManagerBackend* old = platform::SetConnectionManagerBackend(&backend);
  HANDLE ready = ConnMgrApiReadyEvent();
  // A backend that is not ready makes the event start unsignalled, so a zero wait times out.
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(ready, 0));
  CloseHandle(ready);
  std::vector<CONNMGR_CONNECTION_DETAILED_STATUS> entries = QueryAll();
  platform::SetConnectionManagerBackend(old);
  ASSERT_EQ(2u, entries.size());
  EXPECT_EQ(static_cast<DWORD>(CM_CONNTYPE_PROXY), entries[0].dwType);
  EXPECT_EQ(nullptr, entries[0].pIPAddr);
  EXPECT_EQ(0u, entries[1].dwConnectionStatus);
  EXPECT_NE(nullptr, entries[1].pIPAddr);
}

}  // namespace
