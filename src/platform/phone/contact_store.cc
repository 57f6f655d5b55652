#include "platform/phone/contact_store.h"

#include <sqlite3.h>

#include <mutex>

#include "platform/kernel/program_folder.h"

namespace platform {

namespace {

struct FaultState {
  bool armed = false;
  int successes_left = 0;
};

std::mutex& FaultLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::map<PhoneContactFault, FaultState>& Faults() {
  static auto* faults = new std::map<PhoneContactFault, FaultState>;
  return *faults;
}

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS record (id INTEGER PRIMARY KEY AUTOINCREMENT);"
    "CREATE TABLE IF NOT EXISTS property (record INTEGER, propid INTEGER, text TEXT, "
    "number INTEGER, data BLOB, PRIMARY KEY (record, propid));";

// An open store file, closed with the object.
class StoreFile {
 public:
  StoreFile() {
    if (sqlite3_open_v2(PhoneContactStorePath().c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, 10000);
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~StoreFile() { sqlite3_close(db_); }
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  sqlite3* db() const { return db_; }
  bool Exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

 private:
  sqlite3* db_ = nullptr;
};

// A prepared statement, finalized with the object.
class Query {
 public:
  Query(sqlite3* db, const char* sql) {
    if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  bool ok() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool RecordExists(sqlite3* db, int64_t id) {
  Query query(db, "SELECT 1 FROM record WHERE id=?");
  if (!query.ok()) return false;
  sqlite3_bind_int64(query.get(), 1, id);
  return sqlite3_step(query.get()) == SQLITE_ROW;
}

}  // namespace

void InjectPhoneContactFault(PhoneContactFault fault, int after) {
  std::lock_guard<std::mutex> hold(FaultLock());
  Faults()[fault] = FaultState{true, after};
}

void ClearPhoneContactFaults() {
  std::lock_guard<std::mutex> hold(FaultLock());
  Faults().clear();
}

bool PhoneContactFaultFires(PhoneContactFault fault) {
  std::lock_guard<std::mutex> hold(FaultLock());
  auto it = Faults().find(fault);
  if (it == Faults().end() || !it->second.armed) return false;
  if (it->second.successes_left > 0) {
    --it->second.successes_left;
    return false;
  }
  return true;
}

std::string PhoneContactStorePath() {
  return DeviceFolder("contacts") + "/pim.db";
}

CEOID RecordOid(int64_t id) {
  return static_cast<CEOID>(id) | 0x80000000u;
}

int64_t OidRecord(CEOID oid) {
  return static_cast<int64_t>(oid & 0x7FFFFFFFu);
}

bool PhoneContactIds(std::vector<int64_t>* ids) {
  ids->clear();
  StoreFile file;
  Query query(file.db(), "SELECT id FROM record ORDER BY id");
  if (!query.ok()) return false;
  while (sqlite3_step(query.get()) == SQLITE_ROW) ids->push_back(sqlite3_column_int64(query.get(), 0));
  return true;
}

bool PhoneContactCreate(int64_t* id) {
  StoreFile file;
  if (!file.Exec("INSERT INTO record DEFAULT VALUES")) return false;
  *id = sqlite3_last_insert_rowid(file.db());
  return true;
}

bool PhoneContactLoad(int64_t id, std::vector<PhoneContactProperty>* properties) {
  properties->clear();
  StoreFile file;
  if (!RecordExists(file.db(), id)) return false;
  Query query(file.db(),
              "SELECT propid, text, number, data FROM property WHERE record=? ORDER BY propid");
  if (!query.ok()) return false;
  sqlite3_bind_int64(query.get(), 1, id);
  while (sqlite3_step(query.get()) == SQLITE_ROW) {
    PhoneContactProperty property;
    property.propid = static_cast<CEPROPID>(sqlite3_column_int64(query.get(), 0));
    const void* text = sqlite3_column_text16(query.get(), 1);
    if (text)
      property.text.assign(static_cast<const char16_t*>(text),
                           sqlite3_column_bytes16(query.get(), 1) / sizeof(char16_t));
    property.file_time = static_cast<ULONGLONG>(sqlite3_column_int64(query.get(), 2));
    const uint8_t* data = static_cast<const uint8_t*>(sqlite3_column_blob(query.get(), 3));
    if (data) property.data.assign(data, data + sqlite3_column_bytes(query.get(), 3));
    properties->push_back(std::move(property));
  }
  return true;
}

bool PhoneContactStoreRecord(int64_t id, const std::vector<PhoneContactProperty>& properties) {
  StoreFile file;
  if (!file.Exec("BEGIN IMMEDIATE")) return false;
  bool ok = true;
  {
    Query record(file.db(), "INSERT OR IGNORE INTO record (id) VALUES (?)");
    Query clear(file.db(), "DELETE FROM property WHERE record=?");
    ok = record.ok() && clear.ok();
    if (ok) {
      sqlite3_bind_int64(record.get(), 1, id);
      sqlite3_bind_int64(clear.get(), 1, id);
      ok = sqlite3_step(record.get()) == SQLITE_DONE && sqlite3_step(clear.get()) == SQLITE_DONE;
    }
    for (const PhoneContactProperty& property : properties) {
      if (!ok) break;
      WORD type = static_cast<WORD>(property.propid & 0xFFFF);
      if (type == CEVT_LPWSTR && property.text.empty()) continue;
      Query insert(file.db(),
                   "INSERT OR REPLACE INTO property (record, propid, text, number, data) "
                   "VALUES (?,?,?,?,?)");
      ok = insert.ok();
      if (!ok) break;
      sqlite3_bind_int64(insert.get(), 1, id);
      sqlite3_bind_int64(insert.get(), 2, property.propid);
      if (type == CEVT_LPWSTR)
        sqlite3_bind_text16(insert.get(), 3, property.text.data(),
                            static_cast<int>(property.text.size() * sizeof(char16_t)),
                            SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert.get(), 4, static_cast<sqlite3_int64>(property.file_time));
      if (type == CEVT_STREAM || type == CEVT_BLOB)
        sqlite3_bind_blob(insert.get(), 5, property.data.data(),
                          static_cast<int>(property.data.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(insert.get()) == SQLITE_DONE;
    }
  }
  if (!ok) {
    file.Exec("ROLLBACK");
    return false;
  }
  return file.Exec("COMMIT");
}

bool PhoneContactDelete(int64_t id) {
  StoreFile file;
  Query record(file.db(), "DELETE FROM record WHERE id=?");
  Query properties(file.db(), "DELETE FROM property WHERE record=?");
  if (!record.ok() || !properties.ok()) return false;
  sqlite3_bind_int64(record.get(), 1, id);
  sqlite3_bind_int64(properties.get(), 1, id);
  return sqlite3_step(properties.get()) == SQLITE_DONE && sqlite3_step(record.get()) == SQLITE_DONE;
}

}  // namespace platform
