#include "contact/contact_manager_sqlite.h"

#include "app/sql/connection.h"
#include "client/profile.h"

namespace contact {

ContactManagerSqlite::ContactManagerSqlite(bool with_phone_store, bool skip_lock_probe)
    : with_phone_store_(with_phone_store), skip_lock_probe_(skip_lock_probe) {}

ContactManagerSqlite::~ContactManagerSqlite() = default;

bool ContactManagerSqlite::ResetSyncState() {
  sql::Connection* db = Profile::GetInstance()->GetContactDatabase();
  return db && db->Execute(
                   "UPDATE contact SET server_cid=0, server_mdate=0, create_state=1, "
                   "update_state=0, delete_state=0;");
}

}  // namespace contact
