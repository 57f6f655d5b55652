// sql::Connection: the program's handle on one SQLite database file.
//
// It opens and closes the database, runs SQL text that returns no rows,
// compiles statements into counted statement references (see statement.h)
// and counts nested transactions so that only the outermost level reaches the
// database. Not thread safe: a connection, its statement cache and every
// statement prepared on it are used by one thread at a time; the one
// exception is that statements may be prepared and released on several
// threads at once (the program shares one connection per database between
// its threads), so the list of open statements is kept under a lock.
//
// Closing a connection detaches every statement reference still alive: its
// compiled statement is finalized and it no longer refers to the connection,
// so a statement that outlives its connection fails quietly instead of
// reaching it.
#ifndef WUZO_APP_SQL_CONNECTION_H_
#define WUZO_APP_SQL_CONNECTION_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "base/file_path.h"
#include "base/ref_counted.h"
#include "base/scoped_refptr.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class Connection;
class Statement;

// Identifies the place in the source that asks for a cached statement.
// Ordered by line, then by byte-wise comparison of the file names.
class StatementID {
 public:
  StatementID(int line, const char* file) : line_(line), file_(file) {}

  bool operator<(const StatementID& other) const;

 private:
  int line_;
  std::string file_;
};

#define SQL_FROM_HERE sql::StatementID(__LINE__, __FILE__)

// Receives the SQLite errors of a connection when one is installed. Counted:
// the connection holds one reference.
class ErrorDelegate : public base::RefCounted<ErrorDelegate> {
 public:
  // Returns the error code the failing operation reports. `statement` is
  // null when the error did not come from a statement.
  virtual int OnError(int error, Connection* connection, Statement* statement) = 0;

 protected:
  friend class base::RefCounted<ErrorDelegate>;
  virtual ~ErrorDelegate() = default;
};

class Connection {
 public:
  // A compiled statement belonging to a connection, shared by the statement
  // objects and the cache that use it. Finalized when the last reference goes
  // or when its connection closes, whichever comes first.
  class StatementRef : public base::RefCounted<StatementRef> {
   public:
    // A reference without a connection and without a statement.
    StatementRef();
    // Registers itself with `connection`; `stmt` may be null (inactive).
    StatementRef(Connection* connection, sqlite3_stmt* stmt);

    StatementRef(const StatementRef&) = delete;
    StatementRef& operator=(const StatementRef&) = delete;

    bool is_valid() const { return stmt_ != nullptr; }
    // Null once the connection has closed.
    Connection* connection() const { return connection_; }
    sqlite3_stmt* stmt() const { return stmt_; }

   private:
    friend class Connection;
    friend class base::RefCounted<StatementRef>;

    // Unregisters itself and finalizes the statement.
    ~StatementRef();

    // Finalizes the statement and forgets the connection.
    void Detach();

    Connection* connection_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
  };

  Connection();
  // Closes the database, then releases the error delegate.
  ~Connection();

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Settings applied by the next Open. 0 / false leave SQLite's own.
  void set_page_size(int page_size) { page_size_ = page_size; }
  void set_cache_size(int cache_size) { cache_size_ = cache_size; }
  void set_exclusive_locking() { exclusive_locking_ = true; }
  void set_error_delegate(scoped_refptr<ErrorDelegate> delegate) {
    error_delegate_ = std::move(delegate);
  }

  // Opens (creating when missing) the database file at `path`. Returns false
  // when it is already open (the open database is untouched), or when the
  // path names no file or SQLite cannot open it; no handle is kept then.
  bool Open(const FilePath& path);

  // Empties the statement cache, detaches every statement still alive and
  // closes the database; an open transaction is rolled back and the
  // transaction levels are forgotten. The connection may be opened again.
  void Close();

  // Runs SQL text that returns no rows. False without a database or when
  // SQLite reports an error.
  bool Execute(const char* sql);

  // Compiles `sql`. Always returns a reference; it is inactive when there is
  // no database or the text does not compile.
  scoped_refptr<StatementRef> GetUniqueStatement(const char* sql);

  // Compiles `sql` once per `id` and hands back the same compiled statement,
  // reset, on later requests. A text that does not compile is not cached.
  scoped_refptr<StatementRef> GetCachedStatement(const StatementID& id, const char* sql);

  // True when a table of exactly that name exists (not a view or an index).
  bool DoesTableExist(const char* table_name);

  // 0 without a database.
  int64_t GetLastInsertRowId() const;
  int GetLastChangeCount() const;

  // Enters one transaction level; only the outermost one begins a database
  // transaction. False when an inner level was rolled back in the current
  // outermost transaction, or when SQLite refuses to begin.
  bool BeginTransaction();
  // Leaves one level. Inner levels only count: they return false once an
  // inner level was rolled back. The outermost level commits, or rolls back
  // and returns false when an inner level was rolled back.
  bool CommitTransaction();
  // Leaves one level; the outermost one rolls the database transaction back,
  // an inner one marks the outermost for rollback.
  void RollbackTransaction();

  // Routes an SQLite error to the delegate when there is one; returns the
  // code the failing operation reports.
  int OnSqliteError(int error, Statement* statement);

  // The raw handle, null while closed.
  sqlite3* db() const { return db_; }

 private:
  friend class StatementRef;

  // Runs one of the cached transaction statements; false when it is
  // inactive or does not finish.
  bool RunCachedStatement(const StatementID& id, const char* sql);

  sqlite3* db_ = nullptr;
  int page_size_ = 0;
  int cache_size_ = 0;
  bool exclusive_locking_ = false;
  std::map<StatementID, scoped_refptr<StatementRef>> statement_cache_;
  std::mutex open_statements_lock_;
  std::set<StatementRef*> open_statements_;
  int transaction_nesting_ = 0;
  bool needs_rollback_ = false;
  scoped_refptr<ErrorDelegate> error_delegate_;
};

}  // namespace sql

#endif  // WUZO_APP_SQL_CONNECTION_H_
