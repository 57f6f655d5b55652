// The signed-in fixture as the contact tests use it, with a look at
// contact.db.
#ifndef WUZO_CONTACT_SERVICE_TEST_FIXTURE_H_
#define WUZO_CONTACT_SERVICE_TEST_FIXTURE_H_

#include <cstdint>
#include <string>

#include "app/sql/connection.h"
#include "app/sql/statement.h"
#include "client/login_service.h"
#include "client/profile.h"
#include "gtest/gtest.h"
#include "testing/signed_in_service_test.h"

namespace contact {

class ServiceTest : public wuzo_testing::SignedInServiceTest {
 protected:
  static sql::Connection* ContactDb() { return Profile::GetInstance()->GetContactDatabase(); }

  // The first column of the first row of `sql` on contact.db; -1 for none.
  static int64_t Number(const std::string& sql) {
    sql::Statement statement(ContactDb()->GetUniqueStatement(sql.c_str()));
    return statement.Step() ? statement.ColumnInt64(0) : -1;
  }
};

}  // namespace contact

#endif  // WUZO_CONTACT_SERVICE_TEST_FIXTURE_H_
