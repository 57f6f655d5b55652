#include "http/connection_manager.h"

#include <cstring>
#include <string>

#include "base/at_exit.h"
#include "gtest/gtest.h"
#include "platform/storage/file_test_support.h"
#include "client/profile.h"
#include "testing/child_process.h"
#include "tools/database_install.h"

namespace {

const GUID kMappedNetwork = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
const GUID kChosenNetwork = {0x55555555, 0x6666, 0x7777, {8, 8, 8, 8, 8, 8, 8, 8}};

// A connection manager whose answers a test sets and whose calls it counts.
class FakeBackend : public platform::ConnectionManagerBackend {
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

// Runs EnsureDataConnection in a program folder of its own. argv[1]: the
// case. Exit code: bit 0 the result, bits 1-2 map calls, bits 3-4 connect
// calls, 64 when a call had the wrong arguments.
WUZO_CHILD_MAIN(ensure_data_connection) {
  base::AtExitManager exit_manager;
  FakeBackend backend;
  platform::SetConnectionManagerBackend(&backend);
  std::string name = argv[1];
  GUID expected = kMappedNetwork;
  if (name == "connected") {
    backend.connected = true;  // the folder has no profile.db: reading a setting would fail hard
  } else {
    Profile::GetInstance()->SetString(profile_key::WUZO_SERVER_URL, u"http://127.0.0.1:9/api/");
    Profile::GetInstance()->SetString(profile_key::CURRENT_NET_GUID, u"");
    if (name == "chosen") {
      Profile::GetInstance()->SetCurrentNetGuid(kChosenNetwork);
      expected = kChosenNetwork;
    }
    backend.map_succeeds = name != "unmapped";
  }
  bool result = EnsureDataConnection();
  bool wrong = (backend.map_calls && backend.mapped_url != u"http://127.0.0.1:9/api/") ||
               (backend.connect_calls && (!IsEqualGUID(expected, backend.connected_to) ||
                                          !backend.released_cached));
  return (result ? 1 : 0) | (backend.map_calls << 1) | (backend.connect_calls << 3) | (wrong ? 64 : 0);
}

class EnsureDataConnectionTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.valid()); }

  int Run(const std::string& name) {
    return wuzo_testing::RunChild("ensure_data_connection", {name}, {{"WUZO_PROGRAM_DIR", dir_}});
  }

  platform::ScopedTestFolder folder_;
  const std::string dir_ = folder_.Native();
};

TEST_F(EnsureDataConnectionTest, ConnectionUpMeansNoConnectAndNoSettings) {
  EXPECT_EQ(1, Run("connected"));
}

TEST_F(EnsureDataConnectionTest, NetworkComesFromTheChoiceOrTheServerUrl) {
  ASSERT_TRUE(tools::InstallDatabases(dir_, nullptr));
  struct Case {
    const char* name;
    int exit_code;
  } cases[] = {
      {"automatic", 1 | (1 << 1) | (1 << 3)},  // mapped, connected, true
      {"chosen", 1 | (1 << 3)},                // the stored GUID as it is
      {"unmapped", 1 << 1},                    // false without a connect call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.exit_code, Run(c.name));
  }
}

TEST(ConnectionManagerTest, EmptyUrlMapsToNothing) {
  FakeBackend backend;
  platform::ConnectionManagerBackend* old = platform::SetConnectionManagerBackend(&backend);
  ConnectionManager manager;
  GUID network = kChosenNetwork;
  EXPECT_EQ(-1, manager.MapUrlToNetwork(u"", &network));
  EXPECT_EQ(0, backend.map_calls);
  EXPECT_EQ(2, manager.MapUrlToNetwork(u"http://h/", &network));
  EXPECT_TRUE(IsEqualGUID(kMappedNetwork, network));
  platform::SetConnectionManagerBackend(old);
}

TEST(ConnectionManagerTest, NetworkListEndsAtTheFirstFailingIndex) {
  FakeBackend backend;
  backend.destinations = 2;
  platform::ConnectionManagerBackend* old = platform::SetConnectionManagerBackend(&backend);
  std::vector<NetworkDestination> networks;
  EXPECT_TRUE(ConnectionManager().EnumerateNetworks(&networks));
  ASSERT_EQ(2u, networks.size());
  EXPECT_EQ(1u, networks[1].guid.Data1);
  platform::SetConnectionManagerBackend(old);

  networks.clear();
  EXPECT_TRUE(ConnectionManager().EnumerateNetworks(&networks));
  EXPECT_TRUE(networks.empty());
  EXPECT_TRUE(ConnectionManager::IsConnected());
}

}  // namespace
