#include "app/sql/connection.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/sql/statement.h"
#include "app/sql/transaction.h"
#include "gtest/gtest.h"
#include "platform/storage/file_name_mapping.h"
#include "platform/storage/file_test_support.h"

namespace sql {
namespace {

// The platform form of a Linux path, as the program's own paths are.
FilePath ToFilePath(const std::string& native) {
  return FilePath(platform::PlatformPath(native));
}

class SqlConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    path_ = dir_ + "/test.db";
    ASSERT_TRUE(db_.Open(ToFilePath(path_)));
    ASSERT_TRUE(db_.Execute("CREATE TABLE t (x INTEGER)"));
  }
  void TearDown() override { db_.Close(); }

  // Rows of t as seen by a second connection on the same file, so only what
  // reached the database counts.
  int CommittedRows() {
    Connection other;
    if (!other.Open(ToFilePath(path_)))
      return -1;
    Statement count(other.GetUniqueStatement("SELECT count(*) FROM t"));
    return count.Step() ? count.ColumnInt(0) : -1;
  }

  platform::ScopedTestFolder folder_;
  const std::string dir_ = folder_.Native();
  std::string path_;
  Connection db_;
};

// Counts the errors routed to it.
class CountingDelegate : public ErrorDelegate {
 public:
  int OnError(int error, Connection*, Statement* statement) override {
    errors.push_back(error);
    with_statement += statement != nullptr;
    return error;
  }
  std::vector<int> errors;
  int with_statement = 0;
};

// 'B' begins a level (and inserts one row when it was entered), 'C' commits,
// 'R' rolls back. `results` holds '1' / '0' per B and C, '-' per R.
struct NestingCase {
  const char* ops;
  const char* results;
  int committed_rows;
  int final_nesting_open;  // levels still open at the end
};

TEST_F(SqlConnectionTest, NestedTransactions) {
  const NestingCase cases[] = {
      {"BBCC", "1111", 2, 0},
      // An inner rollback turns the outer commit into a rollback; the next
      // outermost transaction commits normally.
      {"BBRC", "11-0", 0, 0},
      {"BBRCBC", "11-011", 1, 0},
      // After an inner rollback no inner level can be entered.
      {"BBRB", "11-0", 0, 1},
      {"BBRBC", "11-00", 0, 0},
      // Nothing open: commit fails, rollback does nothing.
      {"C", "0", 0, 0},
      {"R", "-", 0, 0},
      {"CRBC", "0-11", 1, 0},
  };
  for (const NestingCase& c : cases) {
    SCOPED_TRACE(c.ops);
    ASSERT_TRUE(db_.Execute("DELETE FROM t"));
    std::string results;
    for (const char* op = c.ops; *op; ++op) {
      if (*op == 'B') {
        bool entered = db_.BeginTransaction();
        results += entered ? '1' : '0';
        if (entered) {
          ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (1)"));
        }
      } else if (*op == 'C') {
        results += db_.CommitTransaction() ? '1' : '0';
      } else {
        db_.RollbackTransaction();
        results += '-';
      }
    }
    EXPECT_EQ(c.results, results);
    // Close whatever the sequence left open, then look at the file.
    for (int i = 0; i < c.final_nesting_open; ++i)
      db_.RollbackTransaction();
    EXPECT_EQ(c.committed_rows, CommittedRows());
    // The connection is back at no level: a fresh transaction works.
    EXPECT_TRUE(db_.BeginTransaction());
    EXPECT_TRUE(db_.CommitTransaction());
  }
}

TEST_F(SqlConnectionTest, TransactionGuard) {
  {
    Transaction transaction(&db_);
    ASSERT_TRUE(transaction.Begin());
    ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (1)"));
  }
  EXPECT_EQ(0, CommittedRows());

  {
    Transaction transaction(&db_);
    EXPECT_FALSE(transaction.Commit());
    ASSERT_TRUE(transaction.Begin());
    EXPECT_FALSE(transaction.Begin());
    EXPECT_TRUE(transaction.is_open());
    ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(transaction.is_open());
    EXPECT_FALSE(transaction.Commit());
  }
  EXPECT_EQ(1, CommittedRows());

  // A guard whose Begin failed leaves the outer level alone when destroyed.
  ASSERT_TRUE(db_.BeginTransaction());
  {
    Transaction inner(&db_);
    ASSERT_TRUE(inner.Begin());
  }
  {
    Transaction refused(&db_);
    EXPECT_FALSE(refused.Begin());
  }
  EXPECT_FALSE(db_.CommitTransaction());
  EXPECT_EQ(1, CommittedRows());
}

TEST_F(SqlConnectionTest, OpenTwiceKeepsTheFirstDatabase) {
  sqlite3* first = db_.db();
  EXPECT_FALSE(db_.Open(ToFilePath(dir_ + "/other.db")));
  EXPECT_EQ(first, db_.db());
  EXPECT_TRUE(db_.DoesTableExist("t"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/other.db"));
}

TEST_F(SqlConnectionTest, OpenOfAnUnopenablePathFails) {
  Connection db;
  auto delegate = scoped_refptr<CountingDelegate>(new CountingDelegate);
  db.set_error_delegate(delegate);
  const FilePath unopenable[] = {
      ToFilePath(dir_ + "/missing_folder/x.db"),
      FilePath(u"C:\\x.db"),  // a drive letter names no file here
      FilePath(),
  };
  for (const FilePath& path : unopenable) {
    EXPECT_FALSE(db.Open(path));
    EXPECT_EQ(nullptr, db.db());
  }
  EXPECT_EQ(std::vector<int>(3, SQLITE_CANTOPEN), delegate->errors);
}

TEST_F(SqlConnectionTest, ReopenAfterClose) {
  db_.Close();
  EXPECT_EQ(nullptr, db_.db());
  ASSERT_TRUE(db_.Open(ToFilePath(path_)));
  EXPECT_TRUE(db_.DoesTableExist("t"));
}

// Levels left open (and an inner rollback) at Close are gone after reopening:
// a new transaction really begins, so its rollback undoes its rows and its
// commit keeps them.
TEST_F(SqlConnectionTest, CloseForgetsOpenTransactionLevels) {
  for (const char* before_close : {"BB", "BBR"}) {
    SCOPED_TRACE(before_close);
    for (const char* op = before_close; *op; ++op) {
      if (*op == 'B')
        ASSERT_TRUE(db_.BeginTransaction());
      else
        db_.RollbackTransaction();
    }
    db_.Close();
    ASSERT_TRUE(db_.Open(ToFilePath(path_)));
    ASSERT_TRUE(db_.BeginTransaction());
    ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (1)"));
    db_.RollbackTransaction();
    EXPECT_EQ(0, CommittedRows());
    ASSERT_TRUE(db_.BeginTransaction());
    ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (2)"));
    EXPECT_TRUE(db_.CommitTransaction());
    EXPECT_EQ(1, CommittedRows());
    ASSERT_TRUE(db_.Execute("DELETE FROM t"));
  }
}

TEST_F(SqlConnectionTest, DoesTableExistOnlyForTablesOfThatExactName) {
  ASSERT_TRUE(db_.Execute("CREATE VIEW v AS SELECT x FROM t; CREATE INDEX i ON t(x);"));
  EXPECT_TRUE(db_.DoesTableExist("t"));
  EXPECT_FALSE(db_.DoesTableExist("T"));
  EXPECT_FALSE(db_.DoesTableExist("v"));
  EXPECT_FALSE(db_.DoesTableExist("i"));
  EXPECT_FALSE(db_.DoesTableExist("missing"));
  Connection closed;
  EXPECT_FALSE(closed.DoesTableExist("t"));
}

TEST_F(SqlConnectionTest, CachedStatementIsCompiledOnceAndReset) {
  // A text that does not compile is compiled again on every request.
  const StatementID later_id(8, "same_place.cc");
  EXPECT_FALSE(db_.GetCachedStatement(later_id, "SELECT y FROM later")->is_valid());
  ASSERT_TRUE(db_.Execute("CREATE TABLE later (y)"));
  EXPECT_TRUE(db_.GetCachedStatement(later_id, "SELECT y FROM later")->is_valid());

  ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
  const StatementID id(7, "same_place.cc");
  auto first = db_.GetCachedStatement(id, "SELECT x FROM t ORDER BY x");
  ASSERT_TRUE(first->is_valid());
  {
    Statement s(first);
    ASSERT_TRUE(s.Step());
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(2, s.ColumnInt(0));
  }
  auto second = db_.GetCachedStatement(id, "SELECT x FROM t ORDER BY x");
  EXPECT_EQ(first->stmt(), second->stmt());
  Statement again(second);
  ASSERT_TRUE(again.Step());
  EXPECT_EQ(1, again.ColumnInt(0));
}

TEST_F(SqlConnectionTest, ClosedConnectionAnswersNeutrally) {
  Connection closed;
  auto delegate = scoped_refptr<CountingDelegate>(new CountingDelegate);
  closed.set_error_delegate(delegate);
  EXPECT_FALSE(closed.Execute("CREATE TABLE t (x)"));
  EXPECT_TRUE(delegate->errors.empty());
  EXPECT_EQ(0, closed.GetLastInsertRowId());
  EXPECT_EQ(0, closed.GetLastChangeCount());
  EXPECT_FALSE(closed.GetUniqueStatement("SELECT 1")->is_valid());
  EXPECT_FALSE(closed.BeginTransaction());
}

TEST_F(SqlConnectionTest, LastInsertRowIdAndChangeCount) {
  ASSERT_TRUE(db_.Execute("INSERT INTO t VALUES (5); INSERT INTO t VALUES (6);"));
  EXPECT_EQ(2, db_.GetLastInsertRowId());
  ASSERT_TRUE(db_.Execute("UPDATE t SET x = 0"));
  EXPECT_EQ(2, db_.GetLastChangeCount());
}

TEST_F(SqlConnectionTest, ErrorsReachTheDelegate) {
  auto delegate = scoped_refptr<CountingDelegate>(new CountingDelegate);
  db_.set_error_delegate(delegate);
  EXPECT_FALSE(db_.Execute("INSERT INTO missing VALUES (1)"));
  ASSERT_TRUE(db_.Execute("CREATE TABLE u (k TEXT UNIQUE)"));
  Statement insert(db_.GetUniqueStatement("INSERT INTO u VALUES ('a')"));
  EXPECT_TRUE(insert.Run());
  insert.Reset();
  EXPECT_FALSE(insert.Run());
  ASSERT_EQ(2u, delegate->errors.size());
  EXPECT_EQ(SQLITE_ERROR, delegate->errors[0]);
  EXPECT_EQ(SQLITE_CONSTRAINT, delegate->errors[1] & 0xff);
  EXPECT_EQ(1, delegate->with_statement);
}

TEST_F(SqlConnectionTest, OpenAppliesPageSize) {
  Connection db;
  db.set_page_size(8192);
  ASSERT_TRUE(db.Open(ToFilePath(dir_ + "/paged.db")));
  Statement page_size(db.GetUniqueStatement("PRAGMA page_size"));
  ASSERT_TRUE(page_size.Step());
  EXPECT_EQ(8192, page_size.ColumnInt(0));
}

// Statements that callers still hold when the connection closes or goes away
// must neither crash nor reach it.
TEST_F(SqlConnectionTest, StatementOutlivesItsConnection) {
  auto db = std::make_unique<Connection>();
  ASSERT_TRUE(db->Open(ToFilePath(path_)));
  ASSERT_TRUE(db->Execute("INSERT INTO t VALUES (3)"));
  Statement unique(db->GetUniqueStatement("SELECT x FROM t"));
  Statement cached(db->GetCachedStatement(SQL_FROM_HERE, "SELECT x FROM t"));
  Statement unstepped(db->GetUniqueStatement("INSERT INTO t VALUES (4)"));
  ASSERT_TRUE(unique.Step());
  ASSERT_TRUE(cached.Step());

  db->Close();
  EXPECT_EQ(nullptr, db->db());
  EXPECT_FALSE(unique.is_valid());
  EXPECT_FALSE(unique.Step());
  EXPECT_FALSE(unstepped.Run());
  EXPECT_FALSE(cached.BindInt(0, 1));
  EXPECT_EQ(0, cached.ColumnInt(0));

  // Reopened, the connection does not know the old statements.
  ASSERT_TRUE(db->Open(ToFilePath(path_)));
  Statement fresh(db->GetUniqueStatement("SELECT count(*) FROM t"));
  db.reset();
  EXPECT_FALSE(fresh.Step());
  unique.Reset();
  // The destructors of all four statements run after the connection is gone.
}

}  // namespace
}  // namespace sql

namespace sql {
namespace {

// The program shares one connection per database between its threads, so
// statements are prepared and released on several threads at once.
TEST_F(SqlConnectionTest, StatementsComeAndGoOnSeveralThreadsAtOnce) {
  const int kThreads = 4;
  const int kStatements = 500;
  std::vector<int> rows(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &rows] {
      for (int i = 0; i < kStatements; ++i) {
        Statement one(db_.GetUniqueStatement("SELECT 1"));
        if (one.Step() && one.ColumnInt(0) == 1) ++rows[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<int>(kThreads, kStatements), rows);
  db_.Close();
  Statement after(db_.GetUniqueStatement("SELECT 1"));
  EXPECT_FALSE(after.is_valid());
}

}  // namespace
}  // namespace sql
