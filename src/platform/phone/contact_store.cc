#include "platform/phone/contact_store.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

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

// The store file, open for the process. Every operation holds the lock
// from its Open to its end; a batch holds it for its whole life.
class StoreFile {
 public:
  static StoreFile& Get() {
    static StoreFile* file = new StoreFile;
    return *file;
  }

  std::recursive_mutex& lock() { return lock_; }

  // The open file, opened again when it was removed or replaced since;
  // null when it cannot be opened. A batch keeps the file it began on.
  // REQUIRES: lock() held.
  sqlite3* Open() {
    if (db_ && batch_begun_) return db_;
    const std::string path = PhoneContactStorePath();
    struct stat info;
    const bool exists = stat(path.c_str(), &info) == 0;
    if (db_ && exists && path == path_ && info.st_dev == device_ && info.st_ino == inode_)
      return db_;
    Close();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        (sqlite3_busy_timeout(db_, 10000), !Exec(kSchema)) || stat(path.c_str(), &info) != 0) {
      Close();
      return nullptr;
    }
    path_ = path;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return db_;
  }

  bool Exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  // The compiled statement of `sql` on the open file. Each text is
  // compiled once per file and kept for its next use: a download writes
  // every contact with the same few statements. A text asked for again
  // while its statement is in use gets one of its own. Give it back with
  // Give. REQUIRES: lock() held and the file opened.
  sqlite3_stmt* Take(const char* sql) {
    sqlite3_stmt*& kept = statements_[sql];
    if (kept && !in_use_.count(kept)) {
      in_use_.insert(kept);
      return kept;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      stmt = nullptr;
    }
    if (!kept && stmt) {
      kept = stmt;
      in_use_.insert(stmt);
    }
    return stmt;
  }

  // Resets a kept statement for its next use; finalizes any other.
  void Give(sqlite3_stmt* stmt) {
    if (!in_use_.erase(stmt) || retired_.erase(stmt)) {
      sqlite3_finalize(stmt);
      return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }

  // Runs one statement that returns no rows. REQUIRES: as Take.
  bool Run(const char* sql) {
    if (!db_) return false;
    sqlite3_stmt* stmt = Take(sql);
    const bool done = stmt && sqlite3_step(stmt) == SQLITE_DONE;
    if (stmt) Give(stmt);
    return done;
  }

  // Runs `write` (which returns whether it succeeded) as one step: inside
  // the open batch, or in a transaction of its own. REQUIRES: lock() held
  // and the file opened.
  template <typename Step>
  bool Write(Step write) {
    if (!db_) return false;
    if (batch_depth_ > 0) {
      if (!batch_begun_) {
        if (!Run("BEGIN IMMEDIATE")) return false;
        batch_begun_ = true;
      }
      // A failed write leaves the batch's other writes in place.
      if (!Run("SAVEPOINT write")) return false;
      const bool ok = write(db_);
      if (!ok) Run("ROLLBACK TO write");
      Run("RELEASE write");
      return ok;
    }
    if (!Run("BEGIN IMMEDIATE")) return false;
    if (!write(db_)) {
      Run("ROLLBACK");
      return false;
    }
    if (Run("COMMIT")) return true;
    Run("ROLLBACK");
    return false;
  }

  // REQUIRES: lock() held by the batch's thread.
  void EnterBatch() { ++batch_depth_; }
  bool LeaveBatch() {
    if (--batch_depth_ > 0 || !batch_begun_) return true;
    batch_begun_ = false;
    if (Run("COMMIT")) return true;
    Run("ROLLBACK");
    return false;
  }

 private:
  StoreFile() = default;

  // A statement still in use is finalized when it is given back; the file
  // closes once it is.
  void Close() {
    for (const auto& kept : statements_) {
      if (in_use_.count(kept.second))
        retired_.insert(kept.second);
      else
        sqlite3_finalize(kept.second);
    }
    statements_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
  }

  std::recursive_mutex lock_;
  sqlite3* db_ = nullptr;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int batch_depth_ = 0;
  bool batch_begun_ = false;
  // The kept statements by text, those of them in use, and those in use
  // whose file has closed.
  std::map<std::string, sqlite3_stmt*> statements_;
  std::set<sqlite3_stmt*> in_use_;
  std::set<sqlite3_stmt*> retired_;
};

// Holds the store's lock; db() is the open file or null.
class Held {
 public:
  Held() : hold_(StoreFile::Get().lock()), db_(StoreFile::Get().Open()) {}
  sqlite3* db() const { return db_; }

 private:
  std::lock_guard<std::recursive_mutex> hold_;
  sqlite3* db_;
};

// A statement of the open file, given back to it with the object.
// REQUIRES: the store's lock held for the object's life.
class Query {
 public:
  Query(sqlite3* db, const char* sql) {
    if (db) stmt_ = StoreFile::Get().Take(sql);
  }
  ~Query() {
    if (stmt_) StoreFile::Get().Give(stmt_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  bool ok() const { return stmt_ != nullptr; }
  // Binds `value` to the first parameter and steps once.
  int StepWith(int64_t value) {
    sqlite3_bind_int64(stmt_, 1, value);
    return sqlite3_step(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool RecordExists(sqlite3* db, int64_t id) {
  Query query(db, "SELECT 1 FROM record WHERE id=?");
  return query.ok() && query.StepWith(id) == SQLITE_ROW;
}

// The first column of the one row `sql` gives for `value`.
bool ReadNumber(const char* sql, int64_t value, int64_t* number) {
  Held held;
  Query query(held.db(), sql);
  if (!query.ok() || query.StepWith(value) != SQLITE_ROW ||
      sqlite3_column_type(query.get(), 0) == SQLITE_NULL)
    return false;
  *number = sqlite3_column_int64(query.get(), 0);
  return true;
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

PhoneContactBatch::PhoneContactBatch() {
  StoreFile::Get().lock().lock();
  StoreFile::Get().EnterBatch();
}

PhoneContactBatch::~PhoneContactBatch() { Commit(); }

bool PhoneContactBatch::Commit() {
  if (!open_) return true;
  open_ = false;
  const bool committed = StoreFile::Get().LeaveBatch();
  StoreFile::Get().lock().unlock();
  return committed;
}

bool PhoneContactStoreOpens() {
  Held held;
  return held.db() != nullptr;
}

bool PhoneContactIds(std::vector<int64_t>* ids) {
  ids->clear();
  Held held;
  Query query(held.db(), "SELECT id FROM record ORDER BY id");
  if (!query.ok()) return false;
  while (sqlite3_step(query.get()) == SQLITE_ROW) ids->push_back(sqlite3_column_int64(query.get(), 0));
  return true;
}

bool PhoneContactCount(int* count) {
  int64_t number = 0;
  if (!ReadNumber("SELECT count(*) FROM record WHERE id<=?", INT64_MAX, &number)) return false;
  *count = static_cast<int>(number);
  return true;
}

bool PhoneContactPosition(int64_t id, int* position) {
  int64_t number = 0;
  if (!ReadNumber("SELECT count(*) FROM record WHERE id<?", id, &number)) return false;
  *position = static_cast<int>(number);
  return true;
}

bool PhoneContactNextId(int64_t after, int64_t* id) {
  return ReadNumber("SELECT min(id) FROM record WHERE id>?", after, id);
}

bool PhoneContactExists(int64_t id) {
  Held held;
  return RecordExists(held.db(), id);
}

bool PhoneContactCreate(int64_t* id) {
  Held held;
  return StoreFile::Get().Write([id](sqlite3* db) {
    Query insert(db, "INSERT INTO record DEFAULT VALUES");
    if (!insert.ok() || sqlite3_step(insert.get()) != SQLITE_DONE) return false;
    *id = sqlite3_last_insert_rowid(db);
    return true;
  });
}

bool PhoneContactLoad(int64_t id, std::vector<PhoneContactProperty>* properties) {
  properties->clear();
  Held held;
  if (!RecordExists(held.db(), id)) return false;
  Query query(held.db(),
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
  Held held;
  return StoreFile::Get().Write([id, &properties](sqlite3* db) {
    Query record(db, "INSERT OR IGNORE INTO record (id) VALUES (?)");
    Query clear(db, "DELETE FROM property WHERE record=?");
    if (!record.ok() || !clear.ok() || record.StepWith(id) != SQLITE_DONE ||
        clear.StepWith(id) != SQLITE_DONE)
      return false;
    Query insert(db,
                 "INSERT OR REPLACE INTO property (record, propid, text, number, data) "
                 "VALUES (?,?,?,?,?)");
    if (!insert.ok()) return false;
    for (const PhoneContactProperty& property : properties) {
      WORD type = static_cast<WORD>(property.propid & 0xFFFF);
      if (type == CEVT_LPWSTR && property.text.empty()) continue;
      sqlite3_reset(insert.get());
      sqlite3_clear_bindings(insert.get());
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
      if (sqlite3_step(insert.get()) != SQLITE_DONE) return false;
    }
    return true;
  });
}

bool PhoneContactDelete(int64_t id) {
  Held held;
  return StoreFile::Get().Write([id](sqlite3* db) {
    Query properties(db, "DELETE FROM property WHERE record=?");
    Query record(db, "DELETE FROM record WHERE id=?");
    return properties.ok() && record.ok() && properties.StepWith(id) == SQLITE_DONE &&
           record.StepWith(id) == SQLITE_DONE;
  });
}

}  // namespace platform
