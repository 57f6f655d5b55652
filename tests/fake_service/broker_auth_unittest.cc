/*
 * Tests the broker answers over real HTTP, plus form decoding and registration through /accounts.
 * The fixture has the set-up user, an ordinary account (token tok100, uid 100, queue q100) and a
 * relay account with uid 900. Each answer case posts a urlencoded form to one of the four paths
 * and compares the plain-text reply with the expected answer.
 */
#include "fake_service/broker_auth.h"

#include <httplib.h>

#include "gtest/gtest.h"

namespace fake_service {
namespace {

class BrokerAuthTest : public testing::Test {
 protected:
  // Accounts are added in-process before any server starts. The fifth initialiser of the second
  // account sets relay.
  BrokerAuthTest() : auth_("setup", "setup-secret") {
    auth_.AddAccount({"tok100", "sec100", 100, "q100"});
    auth_.AddAccount({"relay", "relay-secret", 900, "q900", true});
  }
  BrokerAuth auth_;
};

TEST(BrokerFormTest, DecodesEscapesAndPlus) {
  // Covers an escaped plus that must stay '+', escaped '#' and '/', a literal '+' that becomes a
  // space, and an empty value.
  BrokerQuestion q = ParseForm("username=a%2Bb&routing_key=%23.100.%23&vhost=%2F&x=1+2&empty=");
  EXPECT_EQ("a+b", q["username"]);
  EXPECT_EQ("#.100.#", q["routing_key"]);
  EXPECT_EQ("/", q["vhost"]);
  EXPECT_EQ("1 2", q["x"]);
  EXPECT_EQ("", q["empty"]);
}

// The cases cover wrong, empty and unknown passwords; the set-up user's narrow rights; queue and
// exchange rights; and topic keys, where the first word must equal the uid exactly and binds must
// be "#.100.#".
TEST_F(BrokerAuthTest, Answers) {
  struct Case {
    const char* path;
    const char* form;
    const char* answer;
  } cases[] = {
      {"user", "username=tok100&password=sec100", "allow"},
      {"user", "username=tok100&password=wrong", "deny"},
      {"user", "username=tok100&password=", "deny"},
      {"user", "username=nobody&password=sec100", "deny"},
      {"user", "username=setup&password=setup-secret", "allow"},
      {"user", "username=setup&password=sec100", "deny"},
      {"vhost", "username=tok100&vhost=%2F", "allow"},
      {"vhost", "username=tok100&vhost=other", "deny"},
      {"resource", "username=tok100&vhost=%2F&resource=queue&name=q100&permission=configure",
       "allow"},
      {"resource", "username=tok100&vhost=%2F&resource=queue&name=q200&permission=read", "deny"},
      {"resource", "username=tok100&vhost=%2F&resource=exchange&name=wuzo_im&permission=write",
       "allow"},
      {"resource", "username=tok100&vhost=%2F&resource=exchange&name=wuzo_im&permission=read",
       "allow"},
      {"resource",
       "username=tok100&vhost=%2F&resource=exchange&name=wuzo_im&permission=configure", "deny"},
      {"resource", "username=tok100&vhost=%2F&resource=exchange&name=amq.topic&permission=write",
       "deny"},
      {"resource", "username=setup&vhost=%2F&resource=exchange&name=wuzo_im&permission=configure",
       "allow"},
      {"resource", "username=setup&vhost=%2F&resource=queue&name=q100&permission=read", "deny"},
      {"topic",
       "username=tok100&vhost=%2F&resource=topic&name=wuzo_im&permission=write&routing_key=100.200",
       "allow"},
      {"topic",
       "username=tok100&vhost=%2F&resource=topic&name=wuzo_im&permission=write&routing_key=100",
       "allow"},
      {"topic",
       "username=tok100&vhost=%2F&resource=topic&name=wuzo_im&permission=write&routing_key=200.100",
       "deny"},
      {"topic",
       "username=tok100&vhost=%2F&resource=topic&name=wuzo_im&permission=write&routing_key=1000.2",
       "deny"},
      {"topic",
       "username=tok100&vhost=%2F&resource=topic&name=wuzo_im&permission=read&routing_key=%23.100.%23",
       "allow"},
      {"topic",
       "username=tok100&vhost=%2F&resource=topic&name=wuzo_im&permission=read&routing_key=%23",
       "deny"},
      {"topic",
       "username=tok100&vhost=%2F&resource=topic&name=wuzo_im&permission=read&routing_key=%23.200.%23",
       "deny"},
      // The service's relay reads everything and passes group messages on
      // under each receiver's key.
      {"topic",
       "username=relay&vhost=%2F&resource=topic&name=wuzo_im&permission=read&routing_key=%23",
       "allow"},
      {"topic",
       "username=relay&vhost=%2F&resource=topic&name=wuzo_im&permission=read&routing_key=%23.200.%23",
       "deny"},
      {"topic",
       "username=relay&vhost=%2F&resource=topic&name=wuzo_im&permission=write&routing_key=100.200",
       "allow"},
      {"resource", "username=relay&vhost=%2F&resource=queue&name=q100&permission=read", "deny"},
  };
  // Starts on any free port; Url carries the port that was chosen.
  ASSERT_TRUE(auth_.Start());
  httplib::Client client(auth_.Url());
  for (const Case& c : cases) {
    auto result = client.Post(std::string("/") + c.path, c.form,
                              "application/x-www-form-urlencoded");
    // A failed request ends the test, since there is no reply body to compare.
    ASSERT_TRUE(result) << c.path << " " << c.form;
    // Each mismatch names its path and form.
    EXPECT_EQ(c.answer, result->body) << c.path << " " << c.form;
  }
}

TEST_F(BrokerAuthTest, AccountsRegisterOverHttpButNotAsTheSetupUser) {
  ASSERT_TRUE(auth_.Start());
  httplib::Client client(auth_.Url());
  // An account without relay. The 200 status and then an in-process login check show that it was
  // stored.
  auto ok = client.Post("/accounts",
                        R"({"token":"tok7","secret":"s7","uid":7,"qname":"q7"})",
                        "application/json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(200, ok->status);
  EXPECT_EQ("allow", auth_.AnswerUser({{"username", "tok7"}, {"password", "s7"}}));
  // Registered without "relay" (or with a non-boolean one): an ordinary user.
  for (const char* body : {R"({"token":"tok8","secret":"s8","uid":8,"qname":"q8"})",
                           R"({"token":"tok8","secret":"s8","uid":8,"qname":"q8","relay":"yes"})"}) {
    // Posting tok8 twice also shows that the second body replaces the account with the same token.
    auto registered = client.Post("/accounts", body, "application/json");
    ASSERT_TRUE(registered);
    EXPECT_EQ(200, registered->status) << body;
    // Only relay accounts may bind to "#", so "deny" shows that tok8 is ordinary both times.
    EXPECT_EQ("deny", auth_.AnswerTopic({{"username", "tok8"}, {"vhost", "/"}, {"name", "wuzo_im"},
                                         {"permission", "read"}, {"routing_key", "#"}}))
        << body;
  }
  // These three are refused with 400: the set-up token, a uid sent as a string, and a body that is
  // not JSON.
  for (const char* bad : {R"({"token":"setup","secret":"x","uid":7,"qname":"q"})",
                          R"({"token":"t","secret":"x","uid":"7","qname":"q"})", "not json"}) {
    auto refused = client.Post("/accounts", bad, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(400, refused->status) << bad;
  }
  // The refused attempt to register "setup" left the set-up login as it was.
  EXPECT_EQ("allow", auth_.AnswerUser({{"username", "setup"}, {"password", "setup-secret"}}));
}

}  // namespace
}  // namespace fake_service
