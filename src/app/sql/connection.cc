/*
 * Wraps one sqlite3 handle. Open applies the pending page size, cache size and locking settings,
 * and Execute runs plain SQL. Statements are compiled into StatementRef objects that register
 * themselves in open_statements_, so Close can finalize and detach every one still held. Cached
 * statements are kept by StatementID and reset before reuse. Transactions are counted levels over
 * a single database transaction, with needs_rollback_ carrying an inner rollback up to the
 * outermost level.
 */
#include "app/sql/connection.h"

#include <sqlite3.h>

#include "app/sql/statement.h"
#include "base/logging.h"
#include "platform/storage/file_name_mapping.h"

namespace sql {

namespace {

// The connection's own transaction statements, one cache identity each.
const StatementID kBeginId(__LINE__, __FILE__);
const StatementID kCommitId(__LINE__, __FILE__);
const StatementID kRollbackId(__LINE__, __FILE__);

}  // namespace

bool StatementID::operator<(const StatementID& other) const {
  // Two ids are equal only when both line and file match, so the three transaction ids above
  // differ by line alone.
  if (line_ != other.line_)
    return line_ < other.line_;
  return file_.compare(other.file_) < 0;
}

Connection::StatementRef::StatementRef() = default;

Connection::StatementRef::StatementRef(Connection* connection, sqlite3_stmt* stmt)
    : connection_(connection), stmt_(stmt) {
  if (connection_) {
    std::lock_guard<std::mutex> hold(connection_->open_statements_lock_);
    // Each StatementRef registers itself by address, so Close can reach every one still alive.
    DCHECK(connection_->open_statements_.find(this) == connection_->open_statements_.end());
    connection_->open_statements_.insert(this);
  }
}

Connection::StatementRef::~StatementRef() {
  if (connection_) {
    std::lock_guard<std::mutex> hold(connection_->open_statements_lock_);
    // A ref detached by Close has a null connection_ and skips this block, so a ref that is still
    // linked must be in the set.
    if (connection_->open_statements_.erase(this) == 0)
      NOTREACHED();
  }
  // Finalizes the compiled statement unless Close already did.
  Detach();
}

void Connection::StatementRef::Detach() {
  if (stmt_)
    sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  connection_ = nullptr;
}

Connection::Connection() = default;

Connection::~Connection() {
  Close();
}

bool Connection::Open(const FilePath& path) {
  if (db_) {
    DCHECK(false) << "sql::Connection is already open.";
    return false;
  }
  // SQLite takes the file's UTF-8 name in the form the system uses.
  std::string native_path;
  // A path that cannot be put into the system's form is reported as SQLITE_CANTOPEN, like a file
  // that SQLite cannot open.
  if (!platform::NativePath(path.ToWString().c_str(), &native_path)) {
    OnSqliteError(SQLITE_CANTOPEN, nullptr);
    return false;
  }
  int err = sqlite3_open(native_path.c_str(), &db_);
  if (err != SQLITE_OK) {
    OnSqliteError(err, nullptr);
    // SQLite may hand back a handle even when opening failed; it still has
    // to be closed.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  if (page_size_ != 0) {
    if (!Execute(("PRAGMA page_size=" + std::to_string(page_size_)).c_str()))
      DCHECK(false) << "Could not set page size";
  }
  if (cache_size_ != 0) {
    if (!Execute(("PRAGMA cache_size=" + std::to_string(cache_size_)).c_str()))
      NOTREACHED();
  }
  if (exclusive_locking_) {
    if (!Execute("PRAGMA locking_mode=EXCLUSIVE"))
      DCHECK(false) << "Could not set locking mode.";
  }
  return true;
}

void Connection::Close() {
  // The cache is emptied first so that refs held only by the cache are destroyed. Each destructor
  // takes open_statements_lock_ itself, so this must happen before the lock below is taken.
  statement_cache_.clear();
  // Statements still held by callers lose their compiled statement and their
  // link to this connection, so SQLite can close and they cannot reach it.
  {
    std::lock_guard<std::mutex> hold(open_statements_lock_);
    for (StatementRef* ref : open_statements_)
      ref->Detach();
    open_statements_.clear();
  }
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  // SQLite rolled back whatever was open; counting on would make the next
  // transaction of a reopened database an inner level that never begins.
  transaction_nesting_ = 0;
  needs_rollback_ = false;
}

bool Connection::Execute(const char* sql) {
  if (!db_)
    return false;
  int err = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (err != SQLITE_OK) {
    OnSqliteError(err, nullptr);
    return false;
  }
  return true;
}

scoped_refptr<Connection::StatementRef> Connection::GetUniqueStatement(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  // Without a database, prepare is never tried and stmt stays null, so the reference is inactive
  // but still registered with this connection.
  if (db_ && sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  return new StatementRef(this, stmt);
}

scoped_refptr<Connection::StatementRef> Connection::GetCachedStatement(const StatementID& id,
                                                                         const char* sql) {
  auto it = statement_cache_.find(id);
  if (it != statement_cache_.end()) {
    DCHECK(it->second->is_valid());
    // sqlite3_reset rewinds a statement that an earlier caller may have stepped; its bound values
    // are kept.
    sqlite3_reset(it->second->stmt());
    return it->second;
  }
  scoped_refptr<StatementRef> ref = GetUniqueStatement(sql);
  // Inactive references are not cached, so a later request compiles the text again.
  if (ref->is_valid())
    statement_cache_[id] = ref;
  return ref;
}

bool Connection::DoesTableExist(const char* table_name) {
  Statement statement(
      GetUniqueStatement("SELECT name FROM sqlite_master WHERE type='table' AND name=?"));
  if (!statement.is_valid())
    return false;
  statement.BindString(0, table_name);
  return statement.Step();
}

int64_t Connection::GetLastInsertRowId() const {
  if (!db_) {
    NOTREACHED();
    return 0;
  }
  return sqlite3_last_insert_rowid(db_);
}

int Connection::GetLastChangeCount() const {
  if (!db_) {
    NOTREACHED();
    return 0;
  }
  return sqlite3_changes(db_);
}

bool Connection::RunCachedStatement(const StatementID& id, const char* sql) {
  Statement statement(GetCachedStatement(id, sql));
  return statement.is_valid() && statement.Run();
}

bool Connection::BeginTransaction() {
  // Example: Begin (level 1, BEGIN runs), Begin (level 2), Rollback (level 1, needs_rollback_
  // set); a further Begin then returns false, and the final Commit runs ROLLBACK and returns
  // false.
  if (needs_rollback_ && transaction_nesting_ > 0)
    return false;
  if (transaction_nesting_ == 0) {
    // A flag left set when the last outermost transaction ended in a rollback is cleared here.
    needs_rollback_ = false;
    if (!RunCachedStatement(kBeginId, "BEGIN TRANSACTION"))
      return false;
  }
  // A failed BEGIN returns before this, so the level count grows only for a transaction that
  // actually began.
  transaction_nesting_++;
  return true;
}

void Connection::RollbackTransaction() {
  if (transaction_nesting_ == 0) {
    DCHECK(false) << "Rolling back a nonexistant transaction";
    return;
  }
  transaction_nesting_--;
  if (transaction_nesting_ > 0) {
    needs_rollback_ = true;
    return;
  }
  // needs_rollback_ may stay set here; the next outermost BeginTransaction clears it.
  RunCachedStatement(kRollbackId, "ROLLBACK");
}

bool Connection::CommitTransaction() {
  if (transaction_nesting_ == 0) {
    NOTREACHED();
    return false;
  }
  transaction_nesting_--;
  if (transaction_nesting_ > 0)
    return !needs_rollback_;
  if (needs_rollback_) {
    RunCachedStatement(kRollbackId, "ROLLBACK");
    return false;
  }
  return RunCachedStatement(kCommitId, "COMMIT");
}

int Connection::OnSqliteError(int error, Statement* statement) {
  if (error_delegate_)
    return error_delegate_->OnError(error, this, statement);
  // Without a delegate, an error stops debug builds; otherwise the code is passed back unchanged.
  DCHECK(false) << (db_ ? sqlite3_errmsg(db_) : "sql::Connection has no connection.");
  return error;
}

}  // namespace sql
