/*
 * Tests the body checks: compactness around escapes and white space, that one client body per
 * known path passes its table, that a path with an id has no table, and that a bad body reports
 * every mismatch in table order.
 */
#include "fake_service/body_checks.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace fake_service {
namespace {

TEST(BodyChecksTest, CompactMeansNoWhiteSpaceOutsideStrings) {
  struct Case {
    const char* body;
    bool compact;
  };
  // The last case ends a string with an escaped backslash followed by a space, showing that escape
  // tracking does not swallow the closing quote.
  const Case cases[] = {
      {R"({"a":1,"b":[1,2]})", true},
      {R"({"a":"x y\t\"z \\"})", true},
      {R"({"a": 1})", false},
      {"{\"a\":1}\n", false},
      {R"({"a":"\\" ,"b":1})", false},
  };
  // The body is streamed on failure so the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(c.compact, IsCompactJson(c.body)) << c.body;
}

// One body as the client builds it for each path this service knows; a typo
// in the table of expected fields shows here.
TEST(BodyChecksTest, ClientBodiesPassForEveryKnownPath) {
  struct Case {
    const char* path;
    const char* body;
  };
  // Each body is compact and lists exactly the fields of its table, with values inside any allowed
  // sets, such as client_id 3 and source "3" for upgrade.json. The uid 8589934592 is larger than
  // 32 bits and must still count as an integer.
  const Case cases[] = {
      {"user/login.json",
       R"({"client_id":3,"device_id":"d","mobile":"1","password":"p","zone_code":"86"})"},
      {"register/exp.json", R"({"device_id":"d","source":3})"},
      {"register/exp_create.json",
       R"({"client_id":3,"device_id":"d","mobile":"1","uid":8589934592,"zone_code":"86"})"},
      {"register/exp_verify.json", R"({"mobile":"1","password":"p","zone_code":"86"})"},
      {"user/personal.json", R"({"password":"p","realname":"r"})"},
      {"register/verifycode.json", R"({"mobile":"1"})"},
      {"register/create.json",
       R"({"gender":2,"mobile":"1","password":"p","realname":"r","source":3,)"
       R"("verifycode":"123456"})"},
      {"upgrade.json", R"({"source":"3","version":"1.01"})"},
      {"user/update.json",
       R"({"birthday":" 812-01-02","emails":[],"gender":1,"is_hide_year":false,"is_lunar":true,)"
       R"("name":"n","note":"","organization":"abc","residence":"",)"
       R"("tels":[{"type":"cell","value":"1"}]})"},
      {"photo/update_avatar.json", R"({"middle_content":"QQ==","original_content":"QQ=="})"},
      {"user/send_card.json", R"({"to":"353"})"},
      {"photo/bp_upload.json", R"({"category":0,"md5":"0123","size":10})"},
      {"file/bp_upload.json", R"({"md5":"0123","size":10,"type":1})"},
      {"contact/create_batch.json", R"({"data":[{"family_name":"a","given_name":""}]})"},
      {"contact/destroy_batch.json", R"({"ids":"1,2,3"})"},
      {"contact/show_batch.json", R"({"ids":"4"})"},
  };
  for (const Case& c : cases) {
    const std::vector<ExpectedField>* fields = KnownRequestFields(c.path);
    ASSERT_NE(nullptr, fields) << c.path;
    std::vector<std::string> problems;
    CheckJsonBody(c.body, fields, &problems);
    EXPECT_TRUE(problems.empty()) << c.path << ": " << problems.front();
  }
  // A path that carries an id has no table, so its bodies get only the shape checks.
  EXPECT_EQ(nullptr, KnownRequestFields("contact/update/5.json"));
}

TEST(BodyChecksTest, ReportsEveryMismatch) {
  const std::vector<ExpectedField>* fields = KnownRequestFields("register/create.json");
  std::vector<std::string> problems;
  // Here mobile has the wrong type, verifycode is absent, source is a string, gender 3 is outside
  // {1, 2} and extra is unknown, while realname and password pass.
  CheckJsonBody(
      R"({"gender":3,"mobile":1,"password":"p","realname":"r","source":"3","extra":null})",
      fields, &problems);
  // The expected order follows the register/create.json table, with the unexpected field last.
  EXPECT_EQ((std::vector<std::string>{
                "field \"mobile\" is not a string",
                "field \"verifycode\" is missing",
                "field \"source\" is not an integer",
                "field \"gender\" has the value 3",
                "unexpected field \"extra\"",
            }),
            problems);

  problems.clear();
  // An array body stops at the shape check, so exactly one problem is reported.
  CheckJsonBody("[1]", nullptr, &problems);
  EXPECT_EQ(std::vector<std::string>{"body is not a JSON object"}, problems);
}

}  // namespace
}  // namespace fake_service
