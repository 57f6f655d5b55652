// sql::Transaction: a scoped transaction level on a connection.
//
//   sql::Transaction transaction(db);
//   if (!transaction.Begin()) return false;
//   ... statements ...
//   return transaction.Commit();
//
// A level that was begun and not committed is rolled back when the guard is
// destroyed, so every early return rolls back.
#ifndef WUZO_APP_SQL_TRANSACTION_H_
#define WUZO_APP_SQL_TRANSACTION_H_

namespace sql {

class Connection;

class Transaction {
 public:
  // Not open until Begin succeeds. `connection` must outlive the guard.
  explicit Transaction(Connection* connection);
  // Rolls the level back when it is still open.
  ~Transaction();

  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool is_open() const { return is_open_; }

  // Opens one level. False when the connection refuses, or when this guard
  // is already open (it stays open then).
  bool Begin();
  // Commits the level Begin opened; false when none is open or the
  // connection reports failure.
  bool Commit();

 private:
  Connection* connection_;
  bool is_open_ = false;
};

}  // namespace sql

#endif  // WUZO_APP_SQL_TRANSACTION_H_
