// A fixture for tests of code that talks to the service as the signed-in
// owner: a fresh program folder with its databases, a fake service on
// loopback that knows the owner (uid 42, token "owner-token"), fresh
// singletons, and the client logged in by restoring the owner's saved
// login, as a program start does.
#ifndef WUZO_TESTING_SIGNED_IN_SERVICE_TEST_H_
#define WUZO_TESTING_SIGNED_IN_SERVICE_TEST_H_

#include <cstdint>
#include <memory>
#include <string>

#include "base/at_exit.h"
#include "fake_service/fake_service.h"
#include "testing/client_setup.h"
#include "testing/program_folder_test.h"

namespace wuzo_testing {

class SignedInServiceTest : public ProgramFolderTest {
 public:
  static constexpr char kConsumerKey[] = "2a1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4";
  static constexpr char kConsumerSecret[] = "22ff11ee22dd33cc44bb55aa66997788";
  static constexpr int64_t kOwnerUid = 42;

 protected:
  void SetUp() override;
  // SetUp with the service checking signatures of another consumer, which
  // this process then signs with too.
  void SetUpSignedIn(const std::string& consumer_key, const std::string& consumer_secret);
  // Ends the singletons and the service, and fails the test when the
  // service found a request it would refuse.
  void TearDown() override;

  // The service's options: this fixture's consumer; problems refused.
  static fake_service::FakeServiceOptions ServiceOptions();

  std::unique_ptr<fake_service::FakeService> service_;
  std::unique_ptr<base::AtExitManager> at_exit_;
};

}  // namespace wuzo_testing

#endif  // WUZO_TESTING_SIGNED_IN_SERVICE_TEST_H_
