/*
 * Tests EnsureDataConnection and ConnectionManager against FakeConnectionBackend, installed with
 * platform::SetConnectionManagerBackend. Each test restores the previous backend when it finishes.
 * The fake counts map and connect calls and records the URL, the destination and whether the
 * release kept the connection cached, so each case can check which path was taken.
 */
#include "http/connection_manager.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "http/connection_manager_test_util.h"

namespace {

using http_testing::FakeConnectionBackend;
using http_testing::kChosenNetwork;
using http_testing::kMappedNetwork;

// The choice the test case gives, and how often it was asked.
GUID g_chosen = GUID_NULL;
// Reset by the fixture's SetUp so each test counts its own calls.
int g_choice_calls = 0;
// Always gives the same server URL, so a test that maps can check that exact text reached the
// backend.
void TestChoice(GUID* network, std::u16string* server_url) {
  ++g_choice_calls;
  *network = g_chosen;
  *server_url = u"http://127.0.0.1:9/api/";
}

class EnsureDataConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Keeps the previous backend to put back in TearDown.
    old_ = platform::SetConnectionManagerBackend(&backend_);
    g_choice_calls = 0;
  }
  void TearDown() override {
    // Clears the choice so it cannot leak into a later test.
    SetNetworkChoice(nullptr);
    platform::SetConnectionManagerBackend(old_);
  }

  FakeConnectionBackend backend_;
  platform::ConnectionManagerBackend* old_ = nullptr;
};

// With a connection already up, the call must succeed without asking the choice, mapping or
// connecting.
TEST_F(EnsureDataConnectionTest, ConnectionUpMeansNoConnectAndNoChoice) {
  backend_.connected = true;
  SetNetworkChoice(&TestChoice);
  EXPECT_TRUE(EnsureDataConnection());
  EXPECT_EQ(0, g_choice_calls);
  EXPECT_EQ(0, backend_.map_calls);
  EXPECT_EQ(0, backend_.connect_calls);
}

// Each row covers one path: automatic maps then connects, chosen connects without mapping, a
// failed map stops before connecting, and no choice stops before mapping.
TEST_F(EnsureDataConnectionTest, NetworkComesFromTheChoiceOrTheServerUrl) {
  struct Case {
    const char* name;
    bool installed;
    GUID chosen;
    bool map_succeeds;
    bool result;
    int map_calls;
    int connect_calls;
    GUID connected_to;
  } cases[] = {
      {"automatic", true, GUID_NULL, true, true, 1, 1, kMappedNetwork},
      {"chosen", true, kChosenNetwork, true, true, 0, 1, kChosenNetwork},
      {"unmapped", true, GUID_NULL, false, false, 1, 0, GUID_NULL},
      // Nothing to map: no URL reaches the connection manager.
      {"no choice", false, GUID_NULL, true, false, 0, 0, GUID_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh backend per row starts every count at zero; the fixture's backend is put back at the
    // end of the row.
    FakeConnectionBackend backend;
    backend.map_succeeds = c.map_succeeds;
    platform::SetConnectionManagerBackend(&backend);
    g_chosen = c.chosen;
    SetNetworkChoice(c.installed ? &TestChoice : nullptr);
    EXPECT_EQ(c.result, EnsureDataConnection());
    EXPECT_EQ(c.map_calls, backend.map_calls);
    if (backend.map_calls) EXPECT_EQ(u"http://127.0.0.1:9/api/", backend.mapped_url);
    EXPECT_EQ(c.connect_calls, backend.connect_calls);
    // When no connect happens, connected_to keeps its initial GUID_NULL, which the rows expect.
    EXPECT_TRUE(IsEqualGUID(c.connected_to, backend.connected_to));
    // True only when the fake's own handle was released with cache set to 1, which happens exactly
    // when one connect ran.
    EXPECT_EQ(c.connect_calls == 1, backend.released_cached);
    platform::SetConnectionManagerBackend(&backend_);
  }
}

// An empty URL returns -1 without a backend call, while a real one gets the fake's index 2 and its
// mapped GUID.
TEST(ConnectionManagerTest, EmptyUrlMapsToNothing) {
  FakeConnectionBackend backend;
  platform::ConnectionManagerBackend* old = platform::SetConnectionManagerBackend(&backend);
  ConnectionManager manager;
  // Starts non-null so the check after the second call shows the GUID was written.
  GUID network = kChosenNetwork;
  EXPECT_EQ(-1, manager.MapUrlToNetwork(u"", &network));
  EXPECT_EQ(0, backend.map_calls);
  EXPECT_EQ(2, manager.MapUrlToNetwork(u"http://h/", &network));
  EXPECT_TRUE(IsEqualGUID(kMappedNetwork, network));
  platform::SetConnectionManagerBackend(old);
}

// With two destinations, indexes 0 and 1 succeed and 2 fails, giving two entries; the fake stores
// each index in Data1, hence 1 for the second.
TEST(ConnectionManagerTest, NetworkListEndsAtTheFirstFailingIndex) {
  FakeConnectionBackend backend;
  backend.destinations = 2;
  platform::ConnectionManagerBackend* old = platform::SetConnectionManagerBackend(&backend);
  std::vector<NetworkDestination> networks;
  EXPECT_TRUE(ConnectionManager().EnumerateNetworks(&networks));
  ASSERT_EQ(2u, networks.size());
  EXPECT_EQ(1u, networks[1].guid.Data1);
  platform::SetConnectionManagerBackend(old);

  // After the restore the earlier backend answers: the test expects no destinations from it and a
  // connection up.
  networks.clear();
  EXPECT_TRUE(ConnectionManager().EnumerateNetworks(&networks));
  EXPECT_TRUE(networks.empty());
  EXPECT_TRUE(ConnectionManager::IsConnected());
}

}  // namespace
