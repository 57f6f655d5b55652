// The SQLite contact store over tables contact and data of contact.db.
// Every statement runs on the shared contact-database connection of
// Profile, fetched anew for each statement. Holds no contact data; objects
// are short-lived and used by one thread at a time.
#ifndef WUZO_CONTACT_CONTACT_MANAGER_SQLITE_H_
#define WUZO_CONTACT_CONTACT_MANAGER_SQLITE_H_

namespace contact {

class ContactManagerSqlite {
 public:
  // `with_phone_store`: writes are mirrored into the phone's contact store.
  // `skip_lock_probe`: adds, updates and deletes do not first probe for a
  // running synchronisation.
  ContactManagerSqlite(bool with_phone_store, bool skip_lock_probe);
  ~ContactManagerSqlite();

  ContactManagerSqlite(const ContactManagerSqlite&) = delete;
  ContactManagerSqlite& operator=(const ContactManagerSqlite&) = delete;

  // Makes every row, soft-deleted ones included, new on the phone: never
  // uploaded (server id and stamp 0), to be created on the service.
  bool ResetSyncState();

 private:
  const bool with_phone_store_;
  const bool skip_lock_probe_;
};

}  // namespace contact

#endif  // WUZO_CONTACT_CONTACT_MANAGER_SQLITE_H_
